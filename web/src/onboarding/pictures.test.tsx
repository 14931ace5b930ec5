import { act, render, screen, fireEvent } from "@testing-library/react";
import userEventModule from "@testing-library/user-event";
import { useState, type ComponentProps } from "react";
import { ToastProvider } from "../ui";
import type { Appearance } from "../lib/api/portraits";
import { AgentPortraitPicker, shufflePortrait } from "./AgentPortraitPicker";
import { PicturePicker } from "./PicturePicker";
import { CANT_OPEN, CANT_PREPARE, NOT_A_PICTURE, TOO_BIG, MAX_PICTURE_BYTES } from "./picture";
import type { SourceSquare } from "./crop";

const userEvent = userEventModule.setup({ delay: null });

const picture = (width: number, height: number) => ({
  url: "blob:picture",
  image: {} as CanvasImageSource,
  width,
  height,
  close: vi.fn(),
});

function file(type: string, size = 10, name = "me.png") {
  const f = new File(["x"], name, { type });
  Object.defineProperty(f, "size", { value: size });
  return f;
}

function choose(label: string, chosen: File) {
  fireEvent.change(screen.getByLabelText(label), { target: { files: [chosen] } });
}

/** The picker in a toast layer; a logo by default, with what each test changes. */
function renderPicker(props: Partial<ComponentProps<typeof PicturePicker>> = {}) {
  return render(
    <ToastProvider>
      <PicturePicker
        preview={null}
        hasPicture={false}
        label="logo"
        cropTitle="Workspace logo"
        onUpload={vi.fn()}
        {...props}
      />
    </ToastProvider>,
  );
}

describe("the picture picker", () => {
  it.each([
    ["a PDF", file("application/pdf"), NOT_A_PICTURE],
    ["a picture over 25 MB", file("image/png", MAX_PICTURE_BYTES + 1), TOO_BIG],
  ])("refuses %s with a toast, without opening it", async (_what, chosen, text) => {
    const open = vi.fn();
    renderPicker({ open });
    choose("Choose a logo", chosen);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(open).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("toasts a picture that can't be decoded", async () => {
    renderPicker({ open: () => Promise.reject(new Error(CANT_OPEN)) });
    choose("Choose a logo", file("image/heic"));
    expect(await screen.findByText(CANT_OPEN)).toBeInTheDocument();
  });

  it("lets go of a picture that finishes decoding after the picker is gone", async () => {
    const opened = picture(100, 100);
    let decoded!: () => void;
    const view = renderPicker({
      label: "photo",
      cropTitle: "Profile photo",
      open: () => new Promise((done) => (decoded = () => done(opened))),
    });
    choose("Choose a photo", file("image/png"));
    view.unmount();
    await act(async () => decoded());
    expect(opened.close).toHaveBeenCalledTimes(1);
  });

  it("shows the reason instead of the note when uploading is off, and asks before removing", async () => {
    const remove = vi.fn();
    renderPicker({
      hasPicture: true,
      note: "Square works best.",
      disabledReason: "Only owners change the logo.",
      onRemove: remove,
    });
    expect(screen.getByRole("button", { name: "Change logo" })).toBeDisabled();
    expect(screen.getByText("Only owners change the logo.")).toBeInTheDocument();
    expect(screen.queryByText("Square works best.")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(remove).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Remove the logo" }));
    expect(remove).toHaveBeenCalledTimes(1);
  });

  it("crops, encodes the visible square and uploads it; an upload error stays in the dialog", async () => {
    const squares: SourceSquare[] = [];
    const encode = vi.fn(async (_s: CanvasImageSource, square: SourceSquare) => {
      squares.push(square);
      return new Blob(["webp"], { type: "image/webp" });
    });
    const upload = vi
      .fn<(b: Blob) => Promise<void>>()
      .mockRejectedValueOnce(new Error("That's bigger than this server accepts."))
      .mockResolvedValueOnce(undefined);
    renderPicker({
      label: "photo",
      cropTitle: "Profile photo",
      onUpload: upload,
      open: async () => picture(4000, 3000),
      encode: encode,
    });
    choose("Choose a photo", file("image/jpeg"));
    const dialog = await screen.findByRole("dialog", { name: "Profile photo" });
    expect(dialog).toBeInTheDocument();
    // Zoomed in once with the keyboard, then moved right as far as it goes.
    const view = screen.getByRole("group", { name: /Picture to crop/ });
    fireEvent.keyDown(view, { key: "+" });
    for (let i = 0; i < 30; i++) fireEvent.keyDown(view, { key: "ArrowRight", shiftKey: true });
    await userEvent.click(screen.getByRole("button", { name: "Use this picture" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "That's bigger than this server accepts.",
    );
    const sq = squares[0]!;
    expect(sq.size).toBeCloseTo(3000 / 1.15);
    // The picture moved right: the square sits at the picture's left edge.
    expect(sq.x).toBeCloseTo(0);
    expect(screen.getByRole("button", { name: "Use this picture" })).toBeEnabled();
    await userEvent.click(screen.getByRole("button", { name: "Use this picture" }));
    expect(upload).toHaveBeenCalledTimes(2);
    expect(upload.mock.calls[1]![0].type).toBe("image/webp");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("says when the device can't prepare the picture", async () => {
    const upload = vi.fn();
    renderPicker({
      label: "photo",
      cropTitle: "Profile photo",
      onUpload: upload,
      open: async () => picture(100, 100),
      encode: () => Promise.reject(new Error("toBlob failed")),
    });
    choose("Choose a photo", file("image/png"));
    await userEvent.click(await screen.findByRole("button", { name: "Use this picture" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(CANT_PREPARE);
    expect(upload).not.toHaveBeenCalled();
  });
});

describe("the agent portrait picker", () => {
  function Host({
    start,
    onValue,
    readPhoto,
  }: {
    start: Appearance;
    onValue?: (v: Appearance) => void;
    readPhoto?: (b: Blob) => Promise<string>;
  }) {
    const [value, setValue] = useState(start);
    return (
      <ToastProvider>
        <AgentPortraitPicker
          value={value}
          onChange={(v) => {
            setValue(v);
            onValue?.(v);
          }}
          canStoreFiles={false}
          random={() => 0}
          readPhoto={readPhoto}
          pictureTools={{
            open: async () => picture(100, 100),
            encode: async () => new Blob(["x"], { type: "image/webp" }),
          }}
        />
      </ToastProvider>
    );
  }

  it("moves through the portraits with the arrows, wrapping, and Home and End", async () => {
    render(<Host start={{ portraitId: "snow-leopard" }} />);
    const group = screen.getByRole("radiogroup", { name: "Agent picture" });
    expect(screen.getByRole("radio", { name: "snow leopard" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    fireEvent.keyDown(group, { key: "ArrowRight" });
    expect(screen.getByRole("radio", { name: "red panda" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    expect(screen.getByRole("radio", { name: "red panda" })).toHaveFocus();
    fireEvent.keyDown(group, { key: "ArrowUp" });
    expect(screen.getByRole("radio", { name: "snow leopard" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    fireEvent.keyDown(group, { key: "Home" });
    expect(screen.getByRole("radio", { name: "red panda" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    fireEvent.keyDown(group, { key: "End" });
    expect(screen.getByRole("radio", { name: "snow leopard" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
  });

  it("shuffles to another portrait even when chance picks the same one", () => {
    expect(shufflePortrait("red-panda", () => 0)).toBe("lynx");
    expect(shufflePortrait("snow-leopard", () => 0.999)).toBe("red-panda");
    expect(shufflePortrait("lynx", () => 0)).toBe("red-panda");
  });

  it("keeps an uploaded photo as a data address until a portrait is picked", async () => {
    const values: Appearance[] = [];
    render(
      <Host
        start={{ portraitId: "hare" }}
        onValue={(v) => values.push(v)}
        readPhoto={async () => "data:image/webp;base64,AAAA"}
      />,
    );
    expect(
      screen.getByText(
        "Choose a portrait or upload a photo. It stays on this device until workspace file storage is set up.",
      ),
    ).toBeInTheDocument();
    choose("Choose a photo", file("image/png"));
    await userEvent.click(await screen.findByRole("button", { name: "Use this picture" }));
    // The photo is read and encoded after the click: its value and the redrawn picker come later.
    expect(await screen.findByRole("button", { name: "Change photo" })).toBeInTheDocument();
    expect(values.at(-1)).toEqual({
      portraitId: "hare",
      customPhoto: "data:image/webp;base64,AAAA",
    });
    // With a photo, no portrait is checked; picking one clears it.
    expect(screen.getByRole("radio", { name: "hare" })).toHaveAttribute("aria-checked", "false");
    await userEvent.click(screen.getByRole("radio", { name: "deer" }));
    expect(values.at(-1)).toEqual({ portraitId: "deer" });
  });

  it("reports a photo it couldn't read inside the crop dialog", async () => {
    render(
      <Host start={{ portraitId: "hare" }} readPhoto={() => Promise.reject(new Error("x"))} />,
    );
    choose("Choose a photo", file("image/png"));
    await userEvent.click(await screen.findByRole("button", { name: "Use this picture" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Couldn't prepare the photo.");
  });
});

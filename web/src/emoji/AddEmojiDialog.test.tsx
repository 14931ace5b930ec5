import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ApiError } from "../lib/api";
import type { CustomEmojiApi } from "../lib/api/customEmoji";
import { AddEmojiDialog } from "./AddEmojiDialog";
import { BAD_NAME, GIF_TOO_BIG, NO_FILE_STORAGE, type PictureTools } from "./addEmoji";
import { customEmojiSnapshot, resetCustomEmojiForTests } from "./customStore";

const tools: PictureTools = {
  decode: async () => ({ width: 300, height: 300, source: {} as CanvasImageSource, close() {} }),
  encodePng: async () => new Blob([new Uint8Array(2048)], { type: "image/png" }),
};

function setup(addCustomEmoji: CustomEmojiApi["addCustomEmoji"]) {
  const api = { customEmoji: async () => [], addCustomEmoji } as unknown as CustomEmojiApi;
  const onClose = vi.fn();
  const user = userEvent.setup();
  render(<AddEmojiDialog api={api} onClose={onClose} tools={tools} />);
  const name = screen.getByRole("textbox", { name: "Name" });
  const add = screen.getByRole("button", { name: "Add emoji" });
  const choose = (file: File) => user.upload(screen.getByLabelText("Picture"), file);
  return { onClose, user, name, add, choose };
}

beforeEach(() => {
  URL.createObjectURL = vi.fn(() => "blob:preview");
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  cleanup();
  resetCustomEmojiForTests();
});

describe("adding a custom emoji", () => {
  it("suggests the name, sends the redrawn picture and shows the new emoji at once", async () => {
    const send = vi.fn(async () => ({ name: "party-parrot", url: "https://e.example/p.png" }));
    const { onClose, user, name, add, choose } = setup(send as never);
    expect(add).toBeDisabled();
    await choose(new File([new Uint8Array(40 * 1024)], "Party Parrot.jpg", { type: "image/jpeg" }));
    expect(name).toHaveValue("party-parrot");
    await user.click(add);
    expect(send).toHaveBeenCalledWith("party-parrot", expect.any(Blob), "Party Parrot.png");
    expect(onClose).toHaveBeenCalled();
    expect(customEmojiSnapshot().map((e) => e.name)).toEqual(["party-parrot"]);
  });

  it("keeps a typed name, normalises it, and explains a bad one", async () => {
    const { user, name, add, choose } = setup(vi.fn() as never);
    await user.type(name, ":Ship:");
    expect(name).toHaveValue("ship");
    await choose(new File([new Uint8Array(10)], "other.png", { type: "image/png" }));
    expect(name).toHaveValue("ship");
    await user.clear(name);
    await user.type(name, "x");
    expect(screen.getByText(BAD_NAME)).toBeInTheDocument();
    expect(add).toBeDisabled();
  });

  it("refuses a large GIF with its message", async () => {
    const { add, choose } = setup(vi.fn() as never);
    await choose(new File([new Uint8Array(300 * 1024)], "dance.gif", { type: "image/gif" }));
    expect(screen.getByRole("alert")).toHaveTextContent(GIF_TOO_BIG);
    expect(add).toBeDisabled();
  });

  it("shows the server's message and lets the user try again", async () => {
    const send = vi.fn(async () => {
      throw new ApiError("That name is taken.", 409);
    });
    const { onClose, user, add, choose } = setup(send as never);
    await choose(new File([new Uint8Array(10)], "taken.png", { type: "image/png" }));
    await user.click(add);
    expect(await screen.findByText("That name is taken.")).toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    expect(add).toBeEnabled();
  });

  it("only explains itself without file storage", () => {
    const api = {
      customEmoji: async () => [],
      addCustomEmoji: vi.fn(),
    } as unknown as CustomEmojiApi;
    render(<AddEmojiDialog api={api} onClose={() => {}} storageReady={false} />);
    expect(screen.getByText(NO_FILE_STORAGE)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Add emoji" })).toBeNull();
  });
});

import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { launch, renderRoom, type MountedRoom } from "../testing";
import { ToastProvider } from "../../ui";
import { ArchiveDialog } from "./ArchiveDialog";
import { DeleteDialog } from "./DeleteDialog";
import { MoveDialogView, type MoveDialogViewProps } from "./MoveDialog";
import type { MoveResult } from "./logic";

let mounted: MountedRoom | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

describe("archiving", () => {
  it("archives, then Undo in the toast restores", async () => {
    const onClose = vi.fn();
    mounted = await renderRoom(<ArchiveDialog room={launch} onClose={onClose} />, {
      routes: {
        "POST /api/rooms/r-1/archive": { json: { ...launch, archivedAt: "2026-01-01T00:00:00Z" } },
        "POST /api/rooms/r-1/restore": { json: { ...launch, archivedAt: null } },
      },
    });
    expect(screen.getByRole("dialog", { name: "Archive #launch?" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Archive room" }));
    expect(await screen.findByText("Archived #launch")).toBeInTheDocument();
    expect(onClose).toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(await screen.findByText("Restored #launch")).toBeInTheDocument();
    expect(mounted.asked()).toEqual(["POST /api/rooms/r-1/archive", "POST /api/rooms/r-1/restore"]);
  });

  it("shows a refusal in its error line and stays open with its button working", async () => {
    const onClose = vi.fn();
    mounted = await renderRoom(<ArchiveDialog room={launch} onClose={onClose} />, {
      routes: { "POST /api/rooms/r-1/archive": { status: 403, json: { error: "Not yours." } } },
    });
    fireEvent.click(screen.getByRole("button", { name: "Archive room" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Not yours.");
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Archive room" })).toBeEnabled();
  });
});

describe("deleting", () => {
  it.each(["#launch", " launch "])("accepts %j and sends it as confirmName", async (typed) => {
    const onClose = vi.fn();
    mounted = await renderRoom(<DeleteDialog room={launch} onClose={onClose} />, {
      routes: { "DELETE /api/rooms/r-1": { json: {} } },
    });
    const remove = screen.getByRole("button", { name: "Delete room" });
    const field = screen.getByLabelText("Type launch to confirm");
    expect(field).toHaveAttribute("placeholder", "launch");
    fireEvent.change(field, { target: { value: "Launch" } });
    expect(remove).toBeDisabled();
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.click(remove);
    expect(await screen.findByText("Deleted #launch")).toBeInTheDocument();
    expect(mounted.fetch.requests.at(-1)).toMatchObject({
      method: "DELETE",
      body: { confirmName: typed },
    });
    expect(onClose).toHaveBeenCalled();
  });
});

describe("moving", () => {
  const result: MoveResult = {
    room: { id: "r-9", name: "launch" },
    workspaceName: "Birch Studio",
    messages: 1204,
    formerAuthors: 1,
    originalArchived: true,
    skipped: { agents: ["Scout"], runs: 2 },
  };
  const targets = [
    { id: "w-birch", name: "Birch Studio" },
    { id: "w-oak", name: "Oak" },
  ];
  function show(props: Partial<MoveDialogViewProps>) {
    const all: MoveDialogViewProps = {
      room: launch,
      targets,
      move: vi.fn(async () => result),
      openIt: vi.fn(),
      onClose: vi.fn(),
      ...props,
    };
    render(
      <ToastProvider>
        <MoveDialogView {...all} />
      </ToastProvider>,
    );
    return all;
  }

  it("offers only Close without another workspace on the server", () => {
    show({ targets: [] });
    expect(
      screen.getByText("You're not in another workspace on this server. Join or create one first."),
    ).toBeInTheDocument();
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["", "Close"]);
  });

  it("moves to the first workspace, archiving the original, then opens it from the result", async () => {
    const props = show({});
    expect(screen.getByText(/people who are also in Birch Studio\./)).toBeInTheDocument();
    expect(screen.getByRole("switch", { name: "Archive the original afterwards" })).toBeChecked();
    fireEvent.click(screen.getByRole("button", { name: "Move" }));
    expect(
      await screen.findByRole("dialog", { name: "Moved to Birch Studio" }),
    ).toBeInTheDocument();
    expect(props.move).toHaveBeenCalledWith("w-birch", true);
    expect(
      screen.getByText(
        "Moved 1,204 messages. 1 author isn't in Birch Studio and shows as a former member.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText("Not moved: 2 agent runs.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Open it" }));
    expect(props.openIt).toHaveBeenCalledWith(result, "w-birch");
  });

  it("sends false for an archived room and says the original stays archived", async () => {
    const props = show({ room: { ...launch, archivedAt: "2026-01-01T00:00:00Z" } });
    expect(
      screen.getByText("The original is already archived and stays that way."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("switch")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Move" }));
    await waitFor(() => expect(props.move).toHaveBeenCalledWith("w-birch", false));
  });

  it("shows a failure in its error line and lets Move be pressed again", async () => {
    show({ move: vi.fn(async () => Promise.reject(new Error("Birch Studio is full."))) });
    fireEvent.click(screen.getByRole("button", { name: "Move" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Birch Studio is full.");
    expect(screen.getByRole("button", { name: "Move" })).toBeEnabled();
  });
});

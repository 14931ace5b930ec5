import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { FileRecord } from "../../messages";
import { NOW, Providers, fakeLinksClient, fakeWorkspace } from "../detail/testing";
import type { PublicLink } from "./client";
import { ShareFileDialog } from "./ShareFileDialog";

const live = vi.hoisted(() => ({ workspace: {} as unknown, client: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("./client", async (original) => ({
  ...(await original<typeof import("./client")>()),
  useLinksClient: () => live.client,
}));

vi.setConfig({ testTimeout: 15_000 });

const file: FileRecord = {
  id: "f1",
  name: "plan.pdf",
  size: 2048,
  roomId: "r-plans",
  messageId: "m1",
  uploadedBy: "m-me",
  version: 3,
};

const made: PublicLink = {
  id: "l1",
  kind: "file",
  status: "active",
  version: 3,
  url: "https://team.example.com/api/public/tok",
  expiresAt: new Date(2026, 5, 17, 23, 59).toISOString(),
};

function setup(target: FileRecord = file, request?: PublicLink) {
  const ws = fakeWorkspace();
  const client = fakeLinksClient();
  client.createFileLink.mockResolvedValue(made);
  client.approve.mockResolvedValue(made);
  live.workspace = ws.value;
  live.client = client;
  const onMade = vi.fn();
  render(
    <Providers>
      <ShareFileDialog
        file={target}
        request={request}
        onClose={() => {}}
        onMade={onMade}
        now={() => NOW}
      />
    </Providers>,
  );
  return { client, onMade };
}

const make = (name = "Make the link") => screen.getByRole("button", { name });

describe("sharing a file publicly", () => {
  it("needs the private confirmation, then sends it with the version, expiry and downloads", async () => {
    const { client, onMade } = setup();
    const dialog = screen.getByRole("dialog", { name: "Share publicly" });
    expect(dialog).toHaveTextContent("Version 3 (the current one) · 2 KB");
    expect(screen.getByText("This file is from #plans, a private room")).toBeInTheDocument();
    expect(
      screen.getByText(
        "People can look at it in their browser, without a Download button. What's on screen can still be captured.",
      ),
    ).toBeInTheDocument();
    expect(make()).toBeDisabled();
    fireEvent.click(screen.getByRole("switch", { name: "Allow downloads" }));
    expect(screen.getByText("People can save the file.")).toBeInTheDocument();
    fireEvent.click(screen.getByLabelText("I understand: make it public anyway."));
    await act(async () => fireEvent.click(make()));
    expect(client.createFileLink).toHaveBeenCalledWith("f1", {
      version: 3,
      expiresAt: new Date(2026, 5, 17, 23, 59).toISOString(),
      allowDownload: true,
      confirmPrivate: true,
    });
    expect(onMade).toHaveBeenCalledWith(made);
    expect(
      screen.getByText("Anyone with this link can see it until Wednesday, 17 June 2026."),
    ).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Link" })).toHaveValue(made.url);
    expect(screen.getByRole("button", { name: "Done" })).toBeInTheDocument();
  });

  it("asks nothing for a public room and sends no confirmation", async () => {
    const { client } = setup({ ...file, roomId: "r-open" });
    expect(screen.queryByText(/I understand/)).toBeNull();
    await act(async () => fireEvent.click(make()));
    expect(client.createFileLink.mock.calls[0]![1]).not.toHaveProperty("confirmPrivate");
  });

  it("shows the server's refusal inline", async () => {
    const { client } = setup({ ...file, roomId: "r-open" });
    client.createFileLink.mockRejectedValue(new Error("Public links are off in this workspace."));
    await act(async () => fireEvent.click(make()));
    expect(screen.getByRole("alert")).toHaveTextContent("Public links are off in this workspace.");
    expect(make()).toBeEnabled();
  });

  it("approves an agent's request from its days, reason and version", async () => {
    const request: PublicLink = {
      id: "req",
      kind: "file",
      status: "pending",
      version: 2,
      requestedByAgent: "m-scout",
      requestedDays: 30,
      allowDownload: true,
      requestReason: "The customer asked for it.",
      canDecide: true,
    };
    const { client } = setup({ ...file, roomId: "r-open" }, request);
    const dialog = screen.getByRole("dialog", { name: "Approve Scout's request" });
    expect(dialog).toHaveTextContent(
      "Scout asks for a link anyone outside the workspace can open. Nothing is public until you approve.",
    );
    expect(dialog).toHaveTextContent("Version 2 · the file is at version 3 now");
    expect(dialog).toHaveTextContent("“The customer asked for it.”");
    expect(within(dialog).getByRole("button", { name: "30 days" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    expect(screen.getByRole("switch", { name: "Allow downloads" })).toBeChecked();
    await act(async () => fireEvent.click(make("Approve and make the link")));
    expect(client.approve).toHaveBeenCalledWith("req", {
      expiresAt: new Date(2026, 6, 10, 23, 59).toISOString(),
      allowDownload: true,
    });
    expect(client.createFileLink).not.toHaveBeenCalled();
  });
});

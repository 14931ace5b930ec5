import { act, fireEvent, screen, within } from "@testing-library/react";
import { useMemo } from "react";
import { useWorkspace } from "../../lib/live";
import type { RecordedRequest } from "../../lib/api/testing";
import { ME, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { makeRelay } from "../testing";
import type { InstallPreview } from "../types";
import { InstallDialog, previewNotes } from "./InstallDialog";
import { createRelaysClient } from "../client";

afterEach(restoreFetch);

const PREVIEW: InstallPreview = {
  name: "Deploys",
  handle: "deploys",
  description: "Posts each deploy",
  fromWorkspace: "Birch Studio",
  permissions: ["read", "post", "commands"],
  commands: [{ name: "deploy", description: "", usage: "" }],
  messageActions: [],
  eventHost: "hooks.birch.example",
  events: ["reply", "mention"],
};

const PATH = "/api/workspace/relays/install/ab%2Fcd%3F1234?understands=message-actions";

async function mount() {
  const installed: unknown[] = [];
  function Harness() {
    const ws = useWorkspace();
    const api = useMemo(() => createRelaysClient(ws.api), [ws.api]);
    return <InstallDialog api={api} onClose={() => {}} onInstalled={(r) => installed.push(r)} />;
  }
  const m = await mountInWorkspace(<Harness />, {
    members: [{ ...ME, role: "owner" }],
    routes: {
      [`GET ${PATH}`]: { json: PREVIEW },
      [`POST ${PATH}`]: (req: RecordedRequest) => ({
        json: makeRelay({
          name: "Deploys",
          permissions: (req.body as { permissions: [] }).permissions,
        }),
      }),
    },
  });
  return { ...m, installed };
}

/** The dialog after looking at the relay behind an encoded link with a trailing "/" and query. */
async function lookedAt() {
  const m = await mount();
  const dialog = screen.getByRole("dialog", { name: "Install a relay" });
  const link = within(dialog).getByRole("textbox", { name: "Its link" });
  const look = within(dialog).getByRole("button", { name: "Look at it" }) as HTMLButtonElement;
  fireEvent.change(link, { target: { value: "https://team.example.com/relays/install/1234567/" } });
  expect(look.disabled).toBe(true);
  // The code is the last segment, decoded from the link and encoded again into the path.
  fireEvent.change(link, {
    target: { value: "https://team.example.com/relays/install/ab%2Fcd%3F1234/?from=x" },
  });
  await act(async () => fireEvent.click(look));
  return { m, dialog };
}

it("looks at a relay from a link of eight characters or more, with what it asks pre-ticked", async () => {
  const { dialog } = await lookedAt();
  expect(dialog.textContent).toContain("@deploys · from Birch Studio");
  expect(dialog.textContent).toContain("Adds /deploy");
  expect(dialog.textContent).toContain(
    "What it hears goes to hooks.birch.example: mentions, thread replies",
  );
  const boxes = dialog.querySelectorAll<HTMLInputElement>("input[type=checkbox]");
  // Offered in the table's order, all ticked.
  expect(
    [...boxes].map((b) => [b.labels![0]!.textContent!.split(/(?=[A-Z])/)[0], b.checked]),
  ).toEqual([
    ["Post", true],
    ["Read", true],
    ["Commands", true],
  ]);
});

it("installs with what is left ticked, and needs one", async () => {
  const { m, dialog } = await lookedAt();
  const boxes = dialog.querySelectorAll<HTMLInputElement>("input[type=checkbox]");
  const allow = within(dialog).getByRole("button", {
    name: "Allow and install",
  }) as HTMLButtonElement;
  for (const b of boxes) fireEvent.click(b);
  expect(allow.disabled).toBe(true);
  fireEvent.click(boxes[0]!);
  fireEvent.click(boxes[2]!);
  await act(async () => fireEvent.click(allow));
  expect(m.fetch.requests.at(-1)).toMatchObject({
    method: "POST",
    body: { permissions: ["post", "commands"] },
  });
  expect(m.installed).toHaveLength(1);
  expect(
    await screen.findByText("Deploys is installed. Add it to the rooms it should work in."),
  ).toBeTruthy();
});

it("names where message actions send a message, or its server", () => {
  const actions = [
    { id: "file", label: "File an issue" },
    { id: "tag", label: "Tag it" },
  ];
  expect(previewNotes({ ...PREVIEW, commands: [], messageActions: actions })).toEqual([
    "Adds “File an issue”, “Tag it” to messages' menus. A message someone picks there is sent to hooks.birch.example.",
    "What it hears goes to hooks.birch.example: mentions, thread replies",
  ]);
  expect(
    previewNotes({ ...PREVIEW, commands: [], messageActions: actions, eventHost: null }),
  ).toEqual([
    "Adds “File an issue”, “Tag it” to messages' menus. A message someone picks there is sent to its server.",
  ]);
});

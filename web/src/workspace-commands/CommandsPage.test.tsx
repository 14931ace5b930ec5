import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { RecordedRequest } from "../lib/api/testing";
import { member } from "../lib/live/testing";
import { ME, OTHER, ROOM, mountInWorkspace, restoreFetch } from "../messages/actions/testWorkspace";
import { CommandsPage } from "./CommandsPage";

afterEach(restoreFetch);

const OPS = member({
  id: "a-ops",
  kind: "agent",
  handle: "ops",
  displayName: "Ops",
  agent: { ownerMemberId: ME.id, workdir: "~/src/app" },
});
const REPORTER = member({
  id: "a-rep",
  kind: "agent",
  handle: "rep",
  displayName: "Reporter",
  agent: { job: "status_reporter" },
});

const STANDUP = {
  id: "c1",
  name: "standup",
  description: "Sums up yesterday",
  template: "Sum up {room}",
  agentId: OPS.id,
  folder: "",
  requiresApproval: true,
  audience: "rooms",
  audienceMembers: [],
  audienceRooms: [ROOM.id],
  enabled: true,
  uses: 2,
  lastUsedAt: null,
};

async function mount(o: { role?: string; catchupFails?: boolean; createFails?: boolean } = {}) {
  let commands = [STANDUP];
  return mountInWorkspace(<CommandsPage />, {
    members: [{ ...ME, role: o.role ?? "owner" }, OTHER, OPS, REPORTER],
    routes: {
      "GET /api/workspace/commands": () => ({ json: { commands, catchupAgentId: null } }),
      "PUT /api/workspace/commands/settings": o.catchupFails
        ? { status: 403, json: { error: "Only workspace owners change commands." } }
        : { json: {} },
      "POST /api/workspace/commands": (req: RecordedRequest) => {
        if (o.createFails)
          return { status: 400, json: { error: "Ops can't work in that folder." } };
        const made = { ...(req.body as object), id: "c2", uses: 0, lastUsedAt: null };
        commands = [...commands, made as typeof STANDUP];
        return { json: made };
      },
      "PUT /api/workspace/commands/c1": (req: RecordedRequest) => {
        commands = [{ ...STANDUP, ...(req.body as object) }];
        return { json: commands[0] };
      },
      "GET /api/workspace/commands/c1/uses": {
        json: [
          {
            id: "u1",
            memberId: OTHER.id,
            roomId: ROOM.id,
            createdAt: new Date().toISOString(),
            input: "for #eng",
            run: { status: "declined" },
          },
        ],
      },
      "GET /api/commands": { json: {} },
    },
  });
}

async function choose(select: string, option: string) {
  fireEvent.click(screen.getByRole("button", { name: select }));
  await act(async () => fireEvent.click(screen.getByRole("option", { name: option })));
}

describe("Commands page", () => {
  it("lists each command with its badges and detail, and turns one off", async () => {
    const { fetch } = await mount();
    const row = (await screen.findByText("/standup")).closest("li")!;
    expect(within(row).getByText("Needs approval")).toBeTruthy();
    expect(within(row).getByText("Ops · members of #general · 2 uses")).toBeTruthy();
    expect(screen.getByText("1 command")).toBeTruthy();

    await act(async () => fireEvent.click(within(row).getByRole("button", { name: "Turn off" })));
    const put = fetch.requests.find((r) => r.method === "PUT" && r.url.endsWith("/c1"));
    expect(put?.body).toMatchObject({ name: "standup", enabled: false, audienceRooms: [ROOM.id] });
    expect(await within(row).findByText("Off")).toBeTruthy();
  });

  it("puts the catch-up choice back when saving it fails", async () => {
    await mount({ catchupFails: true });
    await screen.findByText("/standup");
    await choose("What /catchup uses", "Ops");
    expect(await screen.findByText("Only workspace owners change commands.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "What /catchup uses" }).textContent).toContain(
      "Ask each person",
    );
  });

  it("offers only agents without a special job, and says so when saved", async () => {
    await mount();
    await screen.findByText("/standup");
    await choose("What /catchup uses", "Ops");
    expect(
      await screen.findByText("/catchup uses Ops unless someone picks their own."),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "What /catchup uses" }));
    expect(screen.queryByRole("option", { name: "Reporter" })).toBeNull();
  });

  it("saves a new command with a checked name and tells how to use it", async () => {
    const { fetch } = await mount();
    await screen.findByText("/standup");
    fireEvent.click(screen.getByRole("button", { name: "New command" }));
    const dialog = screen.getByRole("dialog");
    const name = within(dialog).getByPlaceholderText("deploy-staging");
    const save = within(dialog).getByRole("button", { name: "Save" });
    fireEvent.change(name, { target: { value: "standup" } });
    expect(within(dialog).getByText("There's already a /standup.")).toBeTruthy();
    fireEvent.change(name, { target: { value: "poll" } });
    expect(within(dialog).getByText("/poll is a built-in command.")).toBeTruthy();
    fireEvent.change(name, { target: { value: "/Deploy-Staging" } });
    expect(within(dialog).getByText("Works in ~/src/app")).toBeTruthy();
    expect(save).toBeDisabled();
    fireEvent.change(within(dialog).getByRole("textbox", { name: "Instructions" }), {
      target: { value: "  Deploy {text}  " },
    });
    expect(save).toBeEnabled();
    await act(async () => fireEvent.click(save));

    const post = fetch.requests.find((r) => r.method === "POST");
    expect(post?.body).toMatchObject({
      name: "deploy-staging",
      template: "Deploy {text}",
      agentId: OPS.id,
      audience: "everyone",
      audienceMembers: [],
      audienceRooms: [],
      enabled: true,
    });
    expect(
      await screen.findByText("/deploy-staging is ready. Type / in a message to use it."),
    ).toBeTruthy();
    expect(await screen.findByText("2 commands")).toBeTruthy();
  });

  it("keeps the editor open with the server's message when saving fails", async () => {
    await mount({ createFails: true });
    await screen.findByText("/standup");
    fireEvent.click(screen.getByRole("button", { name: "New command" }));
    const dialog = screen.getByRole("dialog");
    fireEvent.change(within(dialog).getByPlaceholderText("deploy-staging"), {
      target: { value: "deploy" },
    });
    fireEvent.change(within(dialog).getByRole("textbox", { name: "Instructions" }), {
      target: { value: "Deploy" },
    });
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Save" })));
    expect(within(dialog).getByRole("alert").textContent).toBe("Ops can't work in that folder.");
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeEnabled();
  });

  it("shows who used a command and how its run went", async () => {
    await mount();
    const row = (await screen.findByText("/standup")).closest("li")!;
    fireEvent.click(within(row).getByRole("button", { name: "Uses" }));
    const dialog = await screen.findByRole("dialog", { name: "/standup · uses" });
    expect(await within(dialog).findByText("/standup for #eng")).toBeTruthy();
    expect(within(dialog).getByText("Declined")).toBeTruthy();
    expect(within(dialog).getByText(/^Tomás Ruiz · #general · today/)).toBeTruthy();
  });

  it("tells others where commands come from", async () => {
    await mount({ role: "member" });
    expect(
      screen.getByText(
        "Workspace owners add commands. Type / in any message to see the ones you can use.",
      ),
    ).toBeTruthy();
    expect(screen.queryByRole("button", { name: "New command" })).toBeNull();
  });
});

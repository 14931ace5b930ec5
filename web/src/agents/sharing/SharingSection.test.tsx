import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { scoutOnLaptop } from "../runsOn/testing";
import { GrantsPanel, SharingSection } from ".";

let harness: Harness;
afterEach(() => harness?.fetch.restore());

const tomas = member({ id: "m-tomas", displayName: "Tomás Berg" });
const ada = member({ id: "m-ada", displayName: "Ada Lind" });

async function show(
  agent: Record<string, unknown> = {},
  features: string[] = [],
  routes: Harness["fetch"]["routes"] = {},
) {
  const scout = scoutOnLaptop({
    shareMode: "people",
    shares: [{ memberId: "m-tomas", permission: "use" }],
    requireApproval: false,
    accessLevel: "read_only",
    ...agent,
  });
  harness = settingsHarness({ members: [scout, tomas, ada], features });
  Object.assign(harness.fetch.routes, routes);
  harness.fetch.routes["PUT /api/agents/a-scout/sharing"] = (req) => ({
    json: scoutOnLaptop({
      ...scout.agent,
      ...(req.body as object),
      shareMode: (req.body as { mode: string }).mode,
    }),
  });
  render(<SharingSection agentId="a-scout" />, { wrapper: harness.Wrapper });
  await act(async () => {});
}

const sent = (method: string, path: string) =>
  harness.fetch.requests
    .filter((r) => r.method === method && r.url.endsWith(path))
    .map((r) => r.body);

describe("who can mention it", () => {
  it("counts Only me after Specific people as one change, hides the approval choice, and saves", async () => {
    await show();
    expect(screen.getByRole("group", { name: /When someone else asks/ })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("radio", { name: /^Ask me first/ }));
    await userEvent.click(screen.getByRole("radio", { name: /^Only me/ }));

    const bar = screen.getByRole("region", { name: "Unsaved changes" });
    expect(bar).toHaveTextContent("1 unsaved change");
    expect(screen.queryByRole("group", { name: /When someone else asks/ })).toBeNull();
    expect(screen.queryByRole("heading", { name: "People" })).toBeNull();

    await userEvent.click(within(bar).getByRole("button", { name: "Save sharing" }));
    expect(await screen.findByText("Sharing saved")).toBeInTheDocument();
    expect(sent("PUT", "/sharing")).toEqual([{ mode: "private", people: [] }]);
    expect(screen.queryByRole("region", { name: "Unsaved changes" })).toBeNull();
  });

  it("sends the people as pairs with the approval choice, and Discard puts the form back", async () => {
    await show();
    await userEvent.click(screen.getByRole("button", { name: "Ada Lind's access" }));
    await userEvent.click(screen.getByRole("option", { name: "Can mention and edit" }));
    await userEvent.click(screen.getByRole("radio", { name: /^Ask me first/ }));
    expect(screen.getByRole("region", { name: "Unsaved changes" })).toHaveTextContent(
      "2 unsaved changes",
    );
    await userEvent.click(screen.getByRole("button", { name: "Discard" }));
    expect(screen.queryByRole("region", { name: "Unsaved changes" })).toBeNull();
    expect(screen.getByRole("radio", { name: /^Run right away/ })).toBeChecked();

    await userEvent.click(screen.getByRole("button", { name: "Tomás Berg's access" }));
    await userEvent.click(screen.getByRole("option", { name: "No access" }));
    await userEvent.click(screen.getByRole("button", { name: "Ada Lind's access" }));
    await userEvent.click(screen.getByRole("option", { name: "Can mention" }));
    await userEvent.click(screen.getByRole("button", { name: "Save sharing" }));
    await screen.findByText("Sharing saved");
    expect(sent("PUT", "/sharing")).toEqual([
      {
        mode: "people",
        people: [{ memberId: "m-ada", permission: "use" }],
        requireApproval: false,
      },
    ]);
  });

  it("leaves the form as it was and toasts the server's refusal", async () => {
    await show({}, [], {});
    harness.fetch.routes["PUT /api/agents/a-scout/sharing"] = {
      status: 403,
      json: { error: "Only its owner can change who it's shared with." },
    };
    await userEvent.click(screen.getByRole("radio", { name: /^Everyone in Atlas/ }));
    await userEvent.click(screen.getByRole("button", { name: "Save sharing" }));
    expect(
      await screen.findByText("Only its owner can change who it's shared with."),
    ).toBeInTheDocument();
    expect(screen.getByRole("radio", { name: /^Everyone in Atlas/ })).toBeChecked();
    expect(screen.getByRole("region", { name: "Unsaved changes" })).toBeInTheDocument();
  });
});

describe("the parts below", () => {
  const ALL = ["pause", "backup-approvers", "access-policies", "owner-access"];
  const quiet = {
    "GET /api/agents/a-scout/backup-approvers": { json: [] },
    "GET /api/agents/a-scout/access-policies": { json: [] },
    "GET /api/agents/a-scout/access": {
      json: {
        canEdit: true,
        settings: { othersReach: "folder", managersAnswer: false, messageTeammates: "confirm" },
        grants: [],
      },
    },
  };

  it.each<[string, Record<string, unknown>, string[], string[]]>([
    [
      "a shared agent that asks first",
      { requireApproval: true },
      ALL,
      [
        "Pause",
        "Backup approvers",
        "Approved in advance",
        "When someone needs more",
        "Access you've given",
      ],
    ],
    [
      "one that runs right away",
      {},
      ALL,
      ["Pause", "When someone needs more", "Access you've given"],
    ],
    ["a premade agent", { requireApproval: true, job: "stand_in" }, ALL, []],
    ["a workspace without the features", { requireApproval: true }, [], []],
  ])("%s shows %j", async (_name, agent, features, headings) => {
    const errors = vi.spyOn(console, "error");
    onTestFinished(() => errors.mockRestore());
    await show(agent, features, quiet);
    const shown = screen
      .getAllByRole("heading", { level: 4 })
      .map((h) => h.textContent)
      .filter((t) => t !== "People");
    expect(shown).toEqual(headings);
    // The parts keep apart: React warns when two share a key.
    expect(errors).not.toHaveBeenCalled();
  });

  it("takes an approval back and says how many waiting requests come back", async () => {
    const policy = {
      id: "p1",
      requesterId: "m-tomas",
      expiresAt: new Date(Date.now() + 86_400_000).toISOString(),
      maxRunsPerDay: 5,
      runsToday: 1,
      roomIds: null,
    };
    await show({ requireApproval: true }, ["access-policies"], {
      "GET /api/agents/a-scout/access-policies": { json: [policy] },
      "DELETE /api/agents/a-scout/access-policies/p1": { json: { sentBackForApproval: 2 } },
    });
    const list = await screen.findByRole("list", { name: "Approved in advance" });
    expect(list).toHaveTextContent(/anywhere it's asked · until .* · 1 of 5 today/);
    harness.fetch.routes["GET /api/agents/a-scout/access-policies"] = { json: [] };
    await userEvent.click(within(list).getByRole("button", { name: "Take back" }));
    expect(
      await screen.findByText("Taken back. 2 waiting requests come to you."),
    ).toBeInTheDocument();
    expect(
      await screen.findByText("Nobody yet: everyone else's requests wait for you."),
    ).toBeInTheDocument();
  });

  it("approves someone it's shared with in advance, only in one room", async () => {
    await show({ requireApproval: true }, ["access-policies"], {
      "GET /api/agents/a-scout/access-policies": { json: [] },
      "POST /api/agents/a-scout/access-policies": { json: {} },
    });
    const add = screen.getByRole("button", { name: "Approve in advance" });
    expect(add).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Who" }));
    // Only the people it's shared with are offered.
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Tomás Berg"]);
    await userEvent.click(screen.getByRole("option", { name: "Tomás Berg" }));
    await userEvent.click(screen.getByRole("switch", { name: "Use the web" }));
    await userEvent.click(add);
    expect(await screen.findByText("They can start it without waiting now")).toBeInTheDocument();
    expect(sent("POST", "/access-policies")).toEqual([
      expect.objectContaining({
        requesterId: "m-tomas",
        roomIds: null,
        maxRunsPerDay: 5,
        allows: { edits: true, commands: true, web: false, draftPr: false, repositories: null },
      }),
    ]);
  });

  it("offers no approval in advance while nobody else can use it", async () => {
    await show({ requireApproval: true, shares: [] }, ["access-policies"], quiet);
    expect(
      await screen.findByText("Nobody yet: everyone else's requests wait for you."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Approve someone in advance" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Approve in advance" })).toBeNull();
  });

  it("shows owner access's load failure instead of its settings", async () => {
    await show({}, ["owner-access"], {
      "GET /api/agents/a-scout/access": {
        status: 500,
        json: { error: "The access list is down." },
      },
    });
    expect(await screen.findByRole("alert")).toHaveTextContent("The access list is down.");
    expect(screen.queryByRole("radio", { name: /^Only its folder/ })).toBeNull();
  });

  it("saves an owner-access setting at once", async () => {
    const access = (settings: object, canEdit = true) => ({
      canEdit,
      settings: {
        othersReach: "folder",
        managersAnswer: false,
        messageTeammates: "confirm",
        ...settings,
      },
      grants: [],
    });
    await show({}, ["owner-access"], {
      "GET /api/agents/a-scout/access": { json: access({}) },
      "PUT /api/agents/a-scout/access": (req) => ({ json: access(req.body as object) }),
    });
    await userEvent.click(await screen.findByRole("switch", { name: /People who manage it/ }));
    expect(await screen.findByText("Managers can answer")).toBeInTheDocument();
    expect(sent("PUT", "/access")).toEqual([{ managersAnswer: true }]);
    expect(screen.queryByRole("group", { name: /Posting in other conversations/ })).toBeNull();
  });
});

describe("access given through owner asks", () => {
  const grant = {
    id: "ag1",
    requesterId: "m-tomas",
    access: { folders: [{ path: "src", edit: true }], commands: [], web: [] },
    scope: "always",
    expiresAt: null,
    createdAt: new Date().toISOString(),
  };
  it.each([
    [true, false, true],
    [false, true, true],
    [false, false, false],
  ])(
    "with canEdit %s and managers answering %s, Take back shows: %s",
    async (canEdit, managersAnswer, shown) => {
      await show({}, ["owner-access"], {
        "GET /api/agents/a-scout/access": {
          json: {
            canEdit,
            settings: {
              othersReach: "folder",
              managersAnswer,
              messageTeammates: "on",
              postElsewhere: "off",
            },
            grants: [grant],
          },
        },
        "DELETE /api/agents/a-scout/access-grants/ag1": {
          json: {
            canEdit,
            settings: { othersReach: "folder", managersAnswer, messageTeammates: "on" },
            grants: [],
          },
        },
      });
      const list = await screen.findByRole("list", { name: "Access you've given" });
      expect(list).toHaveTextContent(
        /Tomás Berg: edit access to srcUntil you take it back · given today at/,
      );
      expect(screen.getByRole("radio", { name: /^Send it/ })).toBeChecked();
      expect(screen.getByRole("radio", { name: /^Never/, checked: true })).toBeInTheDocument();
      expect(screen.getByRole("radio", { name: /^Send it/ })).toHaveProperty("disabled", !canEdit);
      const takeBack = within(list).queryByRole("button", { name: "Take back" });
      expect(!!takeBack).toBe(shown);
      if (takeBack) {
        await userEvent.click(takeBack);
        expect(await screen.findByText("Taken back from Tomás")).toBeInTheDocument();
        expect(
          screen.getByText("Nothing yet. When someone it's shared with needs more, it asks you."),
        ).toBeInTheDocument();
      }
    },
  );
});

describe("permissions granted in words", () => {
  async function showGrants(grants: unknown[]) {
    harness = settingsHarness({ members: [scoutOnLaptop(), tomas] });
    harness.fetch.routes["GET /api/agents/a-scout/grants"] = { json: grants };
    harness.fetch.routes["POST /api/agents/a-scout/grants"] = (req) => ({
      json: { id: "g-new", createdBy: "m-me", ...(req.body as object) },
    });
    render(<GrantsPanel agentId="a-scout" />, { wrapper: harness.Wrapper });
    await act(async () => {});
  }

  it("adds one until today, ending at 23:59:59 local", async () => {
    await showGrants([]);
    expect(
      screen.getByText(
        "None yet. When Scout asks for access, you can grant it from its card, or add one here.",
      ),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Add a permission" }));
    const save = screen.getByRole("button", { name: "Add permission" });
    expect(save).toBeDisabled();
    await userEvent.type(
      screen.getByRole("textbox", { name: "Permission" }),
      "You may push to staging.",
    );
    await userEvent.type(screen.getByRole("textbox", { name: "Until" }), "today{Enter}");
    await userEvent.click(save);

    const list = await screen.findByRole("list", { name: "Permissions you've granted" });
    expect(list).toHaveTextContent("You may push to staging.Until today · Nelka");
    const [body] = sent("POST", "/grants") as { expiresAt: string }[];
    const end = new Date(body!.expiresAt);
    const today = new Date();
    expect([end.getDate(), end.getHours(), end.getMinutes(), end.getSeconds()]).toEqual([
      today.getDate(),
      23,
      59,
      59,
    ]);
  });

  it("reads ended and open-ended grants with their creator", async () => {
    await showGrants([
      { id: "g1", text: "Deploy to staging", expiresAt: null, createdBy: "m-tomas" },
      {
        id: "g2",
        text: "Old one",
        expiresAt: "2020-01-01T04:59:59Z",
        expired: true,
        createdBy: "m-me",
      },
    ]);
    const rows = within(
      screen.getByRole("list", { name: "Permissions you've granted" }),
    ).getAllByRole("listitem");
    expect(rows[0]).toHaveTextContent("Deploy to stagingNo end date · Tomás");
    expect(rows[1]).toHaveTextContent("Old oneEnded Dec 31, 2019 · Nelka");
  });
});

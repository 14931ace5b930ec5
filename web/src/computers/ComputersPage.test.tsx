import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { settingsHarness, SERVER, type Harness } from "../settings/harness";
import { member } from "../lib/live/testing";
import { ComputersPage } from "./ComputersPage";
import { normaliseGatewayStatus } from "./status";
import { fakeNative } from "./testing";
import { bindingKey } from "./thisComputer";

const LINUX = "Mozilla/5.0 (X11; Linux x86_64)";
const TOKEN = "pc_abcdefghijklmnopqrstuv";
const NOW = Date.parse("2026-03-10T12:00:00Z");

let harness: Harness;
afterEach(() => {
  harness.fetch.restore();
  localStorage.clear();
});
vi.setConfig({ testTimeout: 15_000 });

const mine = {
  id: "g-box",
  name: "Build box",
  ownerMemberId: "m-me",
  online: true,
  connectedAt: "2026-03-10T11:00:00Z",
  tokenCreatedAt: "2026-03-01T00:00:00Z",
  alwaysOn: false,
  alwaysOnSetting: null,
  info: { hostname: "build-1", version: "0.6.9", claudeCodeVersion: "2.0.1" },
};
const theirs = {
  id: "g-mini",
  name: "Tomás's Mac mini",
  ownerMemberId: "m-tomas",
  online: false,
  lastSeenAt: null,
  info: {},
};
const members = [
  member({ id: "m-tomas", displayName: "Tomás Berg" }),
  member({
    id: "m-scout",
    kind: "agent",
    displayName: "Scout",
    agent: { gatewayId: "g-box" } as never,
  }),
  member({
    id: "m-pip",
    kind: "agent",
    displayName: "Pip",
    agent: { gatewayId: "g-mini" } as never,
  }),
];

async function show(
  props: Partial<Parameters<typeof ComputersPage>[0]> = {},
  options: Parameters<typeof settingsHarness>[0] = {},
) {
  harness = settingsHarness({
    gateways: [mine, theirs],
    members,
    features: ["server-computers"],
    ...options,
  });
  const native = props.native ?? fakeNative();
  const view = render(
    <ComputersPage native={native} userAgent={LINUX} now={() => NOW} {...props} />,
    { wrapper: harness.Wrapper },
  );
  await screen.findByText("Build box");
  return { ...view, native };
}

const card = (name: string) => screen.getByRole("article", { name });
const confirm = async (where: string, name: string, armed: string) => {
  await userEvent.click(within(card(where)).getByRole("button", { name }));
  await userEvent.click(within(card(where)).getByRole("button", { name: armed }));
};

describe("Computers page", () => {
  it("sums up and groups the computers, with a teammate's card read-only", async () => {
    await show();
    const figures = screen.getByLabelText("Summary");
    expect(figures.textContent).toBe("1/2online2agents across them1need attention");
    expect(screen.getByText("Your computers · 1")).toBeTruthy();
    expect(screen.getByText("Teammates' computers · 1")).toBeTruthy();

    const box = within(card("Build box"));
    expect(box.getByText("Online · connected for 1 hour")).toBeTruthy();
    expect(box.getByText("Scout")).toBeTruthy();
    expect(box.getByRole("button", { name: "New token" })).toBeTruthy();
    expect(box.getByRole("switch", { name: "Always on" })).toBeTruthy();

    const mini = within(card("Tomás's Mac mini"));
    expect(mini.getByText("· Tomás Berg")).toBeTruthy();
    expect(mini.getByText("Offline · never connected")).toBeTruthy();
    expect(mini.getByText("Ask Tomás to connect it.")).toBeTruthy();
    expect(mini.queryByRole("button", { name: "New token" })).toBeNull();
    // The viewer owns the workspace, so they may remove it but not rename it.
    expect(mini.getByRole("button", { name: "Remove" })).toBeTruthy();
    expect(mini.queryByTitle("Rename")).toBeNull();
  });

  it("renames inline: Enter saves a change, Escape cancels, a failure toasts", async () => {
    await show();
    harness.fetch.routes["PATCH /api/gateways/g-box"] = { json: { ...mine, name: "Builder" } };
    await userEvent.click(within(card("Build box")).getByTitle("Rename"));
    const field = screen.getByRole("textbox", { name: "Computer name" });
    await userEvent.type(field, "{Escape}");
    expect(harness.fetch.requests.some((r) => r.method === "PATCH")).toBe(false);

    await userEvent.click(within(card("Build box")).getByTitle("Rename"));
    await userEvent.clear(screen.getByRole("textbox", { name: "Computer name" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Computer name" }), "Builder{Enter}");
    const patch = harness.fetch.requests.find((r) => r.method === "PATCH");
    expect(patch?.body).toEqual({ name: "Builder" });

    harness.fetch.routes["PATCH /api/gateways/g-box"] = {
      status: 400,
      json: { error: "Use at most 60 characters." },
    };
    await userEvent.click(within(card("Build box")).getByTitle("Rename"));
    await userEvent.type(screen.getByRole("textbox", { name: "Computer name" }), "x");
    await act(async () => screen.getByRole("textbox", { name: "Computer name" }).blur());
    expect(await screen.findByText("Use at most 60 characters.")).toBeTruthy();
    expect(within(card("Build box")).getByText("Build box")).toBeTruthy();
  });

  it("makes a new token after confirming and reopens the add flow at its commands", async () => {
    await show();
    harness.fetch.routes["POST /api/gateways/g-box/token"] = {
      json: {
        gateway: mine,
        token: TOKEN,
        commands: [`npx pellmora-gateway@latest connect --server ${SERVER} --token ${TOKEN}`],
      },
    };
    await confirm("Build box", "New token", "Disconnect and make a new token");
    expect(await screen.findByText("Run these on Build box")).toBeTruthy();
    expect(screen.getByText(TOKEN)).toBeTruthy();
    expect(JSON.stringify({ ...localStorage })).not.toContain(TOKEN);
  });

  it("removes a computer after naming the agents that stop", async () => {
    await show();
    harness.fetch.routes["DELETE /api/gateways/g-box"] = { json: { ok: true } };
    await confirm("Build box", "Remove", "Remove; Scout stop");
    expect(await screen.findByText("Removed Build box")).toBeTruthy();
    expect(harness.fetch.requests.some((r) => r.method === "DELETE")).toBe(true);
  });

  it("sends null for always-on when the owner picks what the server decides", async () => {
    await show(
      {},
      {
        gateways: [{ ...mine, alwaysOn: true, alwaysOnSetting: true, info: {} }],
        members,
        features: ["server-computers"],
      },
    );
    harness.fetch.routes["PATCH /api/gateways/g-box"] = { json: mine };
    const toggle = within(card("Build box")).getByRole("switch", { name: "Always on" });
    await userEvent.click(toggle);
    await waitFor(() =>
      expect(harness.fetch.requests.find((r) => r.method === "PATCH")?.body).toEqual({
        alwaysOn: null,
      }),
    );
  });

  it("offers only the plain add in a browser without computers", async () => {
    harness = settingsHarness({ gateways: [], features: [] });
    render(<ComputersPage native={fakeNative()} userAgent={LINUX} />, { wrapper: harness.Wrapper });
    expect(
      await screen.findByText(
        "No computers connected yet. Add the computer your agents should run on.",
      ),
    ).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Add a server computer" })).toBeNull();
    await userEvent.click(screen.getAllByRole("button", { name: "Add a computer" })[1]!);
    expect((screen.getByLabelText("Computer name") as HTMLInputElement).value).toBe(
      "Nelka's computer",
    );
  });
});

describe("This computer card", () => {
  const connected = (over: Record<string, unknown> = {}) => ({
    available: true,
    service: { installed: true, running: false },
    status: {
      running: false,
      connections: [
        { server: SERVER, gatewayId: "g-box", connected: false, token: TOKEN, ...over },
      ],
    },
  });

  it("offers to keep a stopped gateway running, and stops using it with a toast", async () => {
    const running = connected();
    running.service.running = true;
    const native = fakeNative({
      record: connected(),
      keepRunning: vi.fn(async () => normaliseGatewayStatus(running)),
    });
    await show({ native }, { gateways: [{ ...mine, online: false }], members, features: [] });
    const here = within(screen.getByRole("region", { name: "This computer" }));
    expect(await here.findByText("Build box runs agents")).toBeTruthy();
    expect(here.getByText("Not running")).toBeTruthy();
    await userEvent.click(here.getByRole("button", { name: "Keep it running" }));
    expect(native.keepRunning).toHaveBeenCalled();
    // Just started: it is given time to connect before it reads as not responding.
    expect(await here.findByText("Starting…")).toBeTruthy();
    await userEvent.click(here.getByRole("button", { name: "Stop using this computer" }));
    await userEvent.click(here.getByRole("button", { name: "Stop; its agents pause" }));
    expect(native.disconnect).toHaveBeenCalledWith(expect.objectContaining({ token: TOKEN }));
    expect(await screen.findByText("Build box no longer runs agents")).toBeTruthy();
  });

  it("explains a gateway that runs but hasn't connected", async () => {
    const native = fakeNative({
      record: {
        ...connected({ lastError: "Token rejected" }),
        status: {
          running: true,
          connections: [{ server: SERVER, gatewayId: "g-box", lastError: "Token rejected" }],
        },
      },
    });
    await show({ native }, { gateways: [{ ...mine, online: false }], members, features: [] });
    expect(await screen.findByText("Not responding")).toBeTruthy();
    expect(
      screen.getByText(/^It couldn't connect: Token rejected\. Check that this computer is online/),
    ).toBeTruthy();
  });

  it("starts this computer with a proposed name and remembers which gateway it is", async () => {
    const native = fakeNative({ record: { available: true, status: {} } });
    await show({ native }, { gateways: [mine], members, features: [] });
    harness.fetch.routes["POST /api/gateways"] = {
      json: { gateway: { id: "g-new", name: "Nelka's computer" }, token: TOKEN, commands: [] },
    };
    await userEvent.click(await screen.findByRole("button", { name: "Use this computer" }));
    await waitFor(() => expect(native.connect).toHaveBeenCalledWith(SERVER, TOKEN));
    expect(harness.fetch.requests.find((r) => r.method === "POST")?.body).toEqual({
      name: "Nelka's computer",
      kind: "computer",
    });
    expect(localStorage.getItem(bindingKey(SERVER, "w-1"))).toBe(
      JSON.stringify({ gatewayId: "g-new", tokenSuffix: TOKEN.slice(-6) }),
    );
  });

  it("checks before the first status, and opens the add flow with an empty name in the app", async () => {
    const native = fakeNative({
      record: { available: true, status: {} },
      status: vi.fn(() => new Promise<never>(() => {})),
    });
    await show({ native, addComputer: true });
    expect(screen.getByText("Checking this computer…")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Another computer" })).toBeTruthy();
    const flow = within(screen.getByRole("region", { name: "Add a computer" }));
    expect((flow.getByLabelText("Computer name") as HTMLInputElement).value).toBe("");
  });

  it("says when this copy has no gateway", async () => {
    await show({ native: fakeNative({ record: { available: false } }) });
    expect(
      await screen.findByText(/This copy of Pellmora doesn't include the gateway\./),
    ).toBeTruthy();
    expect(screen.getByRole("button", { name: "Another computer" })).toBeTruthy();
  });

  it("without the gateway and with no computer, gives this computer its commands below its card", async () => {
    harness = settingsHarness({ gateways: [], members, features: [] });
    render(
      <ComputersPage
        native={fakeNative({ record: { available: false } })}
        userAgent={LINUX}
        now={() => NOW}
      />,
      { wrapper: harness.Wrapper },
    );
    const thisOne = await screen.findByRole("region", { name: "This computer" });
    await within(thisOne).findByText(/with the commands below\./);
    harness.fetch.routes["POST /api/gateways"] = {
      json: {
        gateway: { id: "g-new", name: "Nelka's desk" },
        token: TOKEN,
        commands: [`npx pellmora-gateway@latest connect --server ${SERVER} --token ${TOKEN}`],
      },
    };
    await userEvent.click(within(thisOne).getByRole("button", { name: "Get the commands" }));
    const flow = screen.getByRole("region", { name: "Add a computer" });
    // The commands follow the card that points to them.
    expect(thisOne.compareDocumentPosition(flow) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(within(thisOne).queryByRole("button", { name: "Get the commands" })).toBeNull();
    await userEvent.type(within(flow).getByLabelText("Computer name"), "Nelka's desk");
    await userEvent.click(within(flow).getByRole("button", { name: "Create token" }));
    expect(await within(flow).findByText("Run these on Nelka's desk")).toBeTruthy();
    expect(within(flow).getByText(TOKEN)).toBeTruthy();
    await userEvent.click(within(flow).getByRole("button", { name: "Done" }));
    expect(within(thisOne).getByRole("button", { name: "Get the commands" })).toBeTruthy();
  });
});

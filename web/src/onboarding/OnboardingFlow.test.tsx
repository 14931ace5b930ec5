import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEventModule from "@testing-library/user-event";
import { ClipboardProvider, ToastProvider } from "../ui";
import { installFakeFetch, type FakeFetch, type RecordedRequest } from "../lib/api/testing";
import type { Me } from "../lib/api/types";
import { memoryStore } from "../lib/accounts/storage";
import { createAccountsStore, type AccountsStore } from "../lib/accounts/store";
import { SessionProvider, useSession } from "../lib/accounts/session";
import { takePendingSettings } from "../shell/bus";
import { OnboardingFlow } from "./OnboardingFlow";

const userEvent = userEventModule.setup({ delay: null });
vi.setConfig({ testTimeout: 20_000 });

const A = "https://a.example.com";
const LINUX = "Mozilla/5.0 (X11; Linux x86_64)";
const TOKEN = "pc_onetimetokenvalue0123456789";
const user = { id: "u9", name: "Ada Quist", email: "ada@example.com" };
const workspace = {
  id: "w-new",
  name: "Hollin Works",
  inviteCode: "HX7Q-2M9P",
  capabilities: { features: ["api-tokens"], mail: true, files: false },
};
const agent = {
  id: "m-agent",
  kind: "agent",
  displayName: "Scout",
  handle: "scout",
  agent: { accessLevel: "read_only", model: "haiku" },
};
const posted = {
  id: "msg-1",
  roomId: "r-general",
  parentId: null,
  kind: "message",
  authorMemberId: "m1",
  body: "@scout what can you help us with?",
  createdAt: "2026-01-05T10:00:00.000Z",
};
const reply = {
  ...posted,
  id: "msg-2",
  parentId: "msg-1",
  authorMemberId: "m-agent",
  body: "Hi! I'm **Scout**. Ask @scout anything.",
};

let fake: FakeFetch;
let store: AccountsStore;
let me: Me;
const copied: string[] = [];

function Host(props: { from: string; inShell?: boolean; connect?: () => Promise<never> }) {
  const session = useSession();
  if (!session.me?.user) return <p>Loading</p>;
  if (!session.onboarding && session.me.workspace && session.me.member) {
    return <p>Workspace {session.me.workspace.name}</p>;
  }
  return (
    <OnboardingFlow
      from={props.from}
      inShell={props.inShell ?? false}
      userAgent={LINUX}
      native={{
        connect: props.connect ?? (() => Promise.reject(new Error("not here"))),
        claudeWhere: async () => null,
        windowsShell: false,
      }}
    />
  );
}

function mount(props: Parameters<typeof Host>[0]) {
  return render(
    <ToastProvider>
      <ClipboardProvider copy={(t) => (copied.push(t), true)}>
        <SessionProvider store={store} storage={memoryStore()}>
          <Host {...props} />
        </SessionProvider>
      </ClipboardProvider>
    </ToastProvider>,
  );
}

const sent = (method: string, path: string) =>
  fake.requests.filter((r) => r.method === method && new URL(r.url).pathname === path);
const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const button = (name: string | RegExp) => screen.getByRole("button", { name });

beforeEach(() => {
  // Only the polls are driven by hand; everything else keeps real time.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  copied.length = 0;
  me = { user, workspace: null, workspaces: [], member: null };
  fake = installFakeFetch({
    "GET /api/me": () => ({ json: me }),
    "GET /api/workspaces": { json: [] },
    "PATCH /api/me": (req: RecordedRequest) => ({
      json: { ...me, user: { ...user, ...(req.body as object) } },
    }),
    "POST /api/workspaces/join": {
      json: {
        user,
        workspace,
        workspaces: [workspace],
        member: { id: "m1", kind: "human", displayName: "Ada Quist" },
      },
    },
    "GET /api/conversations": {
      json: [
        { id: "r-design", kind: "room", name: "design" },
        { id: "r-general", kind: "room", name: "general" },
      ],
    },
    "GET /api/members": {
      json: [
        { id: "m1", kind: "human", displayName: "Ada Quist" },
        { id: "m2", kind: "human", displayName: "Tomás Berg" },
        { id: "m3", kind: "agent", displayName: "Pip" },
      ],
    },
    "GET /api/server": { json: { version: "0.6.9", mail: false } },
    "POST /api/agents": { json: agent },
    "POST /api/rooms/r-general/messages": { json: posted },
    "GET /api/messages/msg-1/thread": { json: { root: posted, replies: [] } },
  });
  store = createAccountsStore(memoryStore());
  store.signedIn(
    { server: A, token: "t", userId: "u9", name: "Ada Quist", email: user.email },
    null,
  );
});

afterEach(() => {
  fake.restore();
  vi.useRealTimers();
});

async function joinByCode() {
  await userEvent.click(button(/I have an invite code/));
  await userEvent.type(screen.getByLabelText("Invite code"), "hx7q 2m-9p");
  await userEvent.click(button("Join workspace"));
  await screen.findByText("Joined Hollin Works");
}

async function sendMention() {
  await waitFor(() => expect(button("Send")).toBeEnabled());
  await userEvent.click(button("Send"));
  // The reads start once the message is posted; ticking before that would skip them.
  await screen.findByText(/^Waiting for Scout…/);
}

async function createScout() {
  await userEvent.click(screen.getByRole("radio", { name: /Scout/ }));
  expect(screen.getByLabelText("Name")).toHaveValue("Scout");
  expect(screen.getByLabelText("Instructions")).toHaveValue(
    "Research questions for the team. Cite sources with links. Prefer short tables over long prose.",
  );
  await userEvent.click(button("Create Scout"));
  await screen.findByRole("heading", { name: "Say hi to Scout." });
}

it("walks a new user from their name to the agent's first answer", async () => {
  mount({ from: "start" });
  expect(await screen.findByRole("heading", { name: "Let's set you up, Ada." })).toBeVisible();
  expect(screen.getByText("Signed in to a.example.com as ada@example.com")).toBeInTheDocument();
  expect(button("Sign out")).toBeInTheDocument();
  const preview = screen.getByRole("group", { name: "Preview" });
  expect(preview).toHaveTextContent("Your workspace");
  expect(preview).toHaveTextContent("No computer yet");

  // You: only what changed is saved, both fields together.
  await userEvent.type(screen.getByLabelText(/What you do/), "Backend");
  await userEvent.click(button("Continue"));
  await screen.findByRole("heading", { name: "Join your team, or start one." });
  expect(sent("PATCH", "/api/me").map((r) => r.body)).toEqual([
    { name: "Ada Quist", title: "Backend" },
  ]);

  // Workspace: the code is cleaned as typed, refused once, then joined with its dash.
  const joined = fake.routes["POST /api/workspaces/join"]!;
  let refused = false;
  fake.routes["POST /api/workspaces/join"] = () => {
    if (refused) return joined;
    refused = true;
    return { status: 404, json: { error: "That invite code doesn't match a workspace." } };
  };
  await userEvent.click(button(/I have an invite code/));
  const code = screen.getByLabelText("Invite code");
  await userEvent.type(code, "hx7q 2m-9");
  expect(code).toHaveValue("HX7Q-2M9");
  expect(button("Join workspace")).toBeDisabled();
  await userEvent.type(code, "p");
  await userEvent.click(button("Join workspace"));
  expect(await screen.findByText("That invite code doesn't match a workspace.")).toBeVisible();
  await userEvent.click(button("Join workspace"));
  expect(await screen.findByRole("heading", { name: "You're in Hollin Works." })).toBeVisible();
  expect(sent("POST", "/api/workspaces/join").map((r) => r.body)).toEqual([
    { inviteCode: "HX7Q-2M9P" },
    { inviteCode: "HX7Q-2M9P" },
  ]);
  expect(preview).toHaveTextContent("Hollin Works");
  expect(within(preview).getByText("# design")).toBeInTheDocument();
  await userEvent.click(button("Continue"));

  // Teammates: what failed is reported and the step stays; what went out is not sent again.
  expect(
    await screen.findByRole("heading", { name: "Who else is in Hollin Works?" }),
  ).toBeVisible();
  expect(preview).toHaveTextContent("Tomás Berg");
  expect(preview).not.toHaveTextContent("Pip");
  expect(button("Send invites")).toBeDisabled();
  await userEvent.type(screen.getByLabelText("Email address 1"), " Bo@X.io ");
  await userEvent.type(screen.getByLabelText("Email address 2"), "cy@x.io");
  await userEvent.click(button("Add another"));
  await userEvent.type(screen.getByLabelText("Email address 3"), "not-an-address");
  fake.routes["POST /api/workspace/invites"] = { json: { sent: ["bo@x.io"], failed: ["cy@x.io"] } };
  await userEvent.click(button("Send 2 invites"));
  expect(await screen.findByText("Couldn't send to cy@x.io.")).toBeVisible();
  expect(screen.getByText("Sent to bo@x.io.")).toBeInTheDocument();
  expect(sent("POST", "/api/workspace/invites")[0]!.body).toEqual({
    emails: ["bo@x.io", "cy@x.io"],
  });
  expect(sent("POST", "/api/workspace/invites")[0]!.headers["x-workspace-id"]).toBe("w-new");
  // "Copied" lasts 1.6 s of real time, which a busy machine can outlast between the click and
  // the look: the moment is held still for it.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout"] });
  await act(async () => fireEvent.click(button("Copy invite link")));
  expect(copied).toEqual([`${A}/join/HX7Q-2M9P`]);
  expect(button("Copied")).toBeInTheDocument();
  vi.useRealTimers();
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  fake.routes["POST /api/workspace/invites"] = { json: { sent: ["cy@x.io"], failed: [] } };
  await userEvent.click(button("Send 1 invite"));

  // Computer, outside the desktop shell: the commands path, then reading gateways every 2 s.
  expect(
    await screen.findByRole("heading", { name: "Connect the computer your agents will run on." }),
  ).toBeVisible();
  expect(screen.getByLabelText("Name it")).toHaveValue("Ada's computer");
  expect(screen.getByText("Node 22+")).toBeInTheDocument();
  expect(button("Continue")).toBeDisabled();
  fake.routes["POST /api/gateways"] = {
    json: {
      gateway: { id: "g1", name: "Ada's computer" },
      token: TOKEN,
      commands: [`npx pellmora-gateway connect --token ${TOKEN}`],
    },
  };
  let online = false;
  fake.routes["GET /api/gateways"] = () => ({
    json: [
      {
        id: "g1",
        name: "Ada's computer",
        online,
        info: {
          hostname: "ada-pc",
          claudeCodeVersion: "2.1.0",
          runtimes: [{ runtime: "codex", version: "0.9.1" }],
        },
      },
    ],
  });
  await userEvent.click(button("Get the commands"));
  expect(
    await screen.findByText(
      "Waiting for Ada's computer… leave this open while you run the commands.",
    ),
  ).toBeVisible();
  expect(
    screen.getByText("The token is shown only once. You can make a new one in Computers."),
  ).toBeVisible();
  expect(screen.getByLabelText("Name it")).toBeDisabled();
  expect(sent("POST", "/api/gateways")[0]!.body).toEqual({ name: "Ada's computer" });
  await tick(2000);
  expect(sent("GET", "/api/gateways")).toHaveLength(1);
  online = true;
  await tick(2000);
  expect(await screen.findByText("Ada's computer is connected.")).toBeVisible();
  expect(screen.getByText("ada-pc · Claude Code 2.1.0 · Codex 0.9.1")).toBeInTheDocument();
  await tick(6000);
  expect(sent("GET", "/api/gateways")).toHaveLength(2);
  await userEvent.click(button("Continue"));

  // First agent from a template, on the connected computer.
  await screen.findByRole("heading", { name: "Pick a starting point." });
  await createScout();
  const created = sent("POST", "/api/agents")[0]!.body as Record<string, unknown>;
  expect(created).toMatchObject({
    name: "Scout",
    purpose: "Research",
    gatewayId: "g1",
    workdir: "",
    accessLevel: "read_only",
    model: "haiku",
    sessionMode: "headless",
  });
  expect(typeof created.portraitId).toBe("string");

  // Try it: the mention goes to #general, then runs and thread are read every 1.5 s.
  expect(
    screen.getByText(
      "Mention it in #general. It works on Ada's computer and answers in the thread.",
    ),
  ).toBeVisible();
  expect(button("Skip and open workspace")).toBeInTheDocument();
  fake.routes["GET /api/rooms/r-general/runs"] = {
    json: [{ id: "run-1", agentMemberId: "m-agent", status: "running", triggerMessageId: "msg-1" }],
  };
  await sendMention();
  expect(sent("POST", "/api/rooms/r-general/messages")[0]!.body).toEqual({
    body: "@scout what can you help us with?",
  });
  await tick(1500);
  expect(
    await screen.findByText("Scout is getting started", { selector: ".pm-run__doing" }),
  ).toBeVisible();
  expect(button("Stop")).toBeInTheDocument();
  fake.routes["GET /api/messages/msg-1/thread"] = { json: { root: posted, replies: [reply] } };
  await tick(1500);
  expect(await screen.findByRole("heading", { name: "You're set." })).toBeVisible();
  expect(
    screen.getByText(
      "Your invites are on their way. Next, try Scout on a real question, or add another agent from Settings.",
    ),
  ).toBeVisible();
  // The reply is Markdown, with the agent's mention known from the reduced context.
  expect(screen.getByText("Scout", { selector: ".pm-md strong" })).toBeVisible();
  expect(screen.getByText("@scout", { selector: ".pm-md .pm-mention--agent" })).toBeVisible();
  const reads = sent("GET", "/api/rooms/r-general/runs").length;
  await tick(4500);
  expect(sent("GET", "/api/rooms/r-general/runs")).toHaveLength(reads);

  me = {
    ...me,
    workspace,
    workspaces: [workspace],
    member: { id: "m1", kind: "human", displayName: "Ada Quist" },
  };
  await userEvent.click(button("Open Hollin Works"));
  expect(await screen.findByText("Workspace Hollin Works")).toBeVisible();
  expect(store.snapshot().active).toEqual({ server: A, workspaceId: "w-new" });
});

it("starts a user with workspaces on the workspace step, and lets them cancel back", async () => {
  me = {
    user,
    workspace: { id: "w1", name: "Atlas" },
    workspaces: [{ id: "w1", name: "Atlas" }],
    member: { id: "m0", kind: "human", displayName: "Ada Quist" },
  };
  store.signedIn(
    { server: A, token: "t", userId: "u9", name: "Ada Quist", email: user.email },
    "w1",
  );
  let opened = false;
  function Opener() {
    const session = useSession();
    if (!opened && session.me?.user) {
      opened = true;
      queueMicrotask(() => session.startOnboarding("workspace"));
    }
    return null;
  }
  render(
    <ToastProvider>
      <SessionProvider store={store} storage={memoryStore()}>
        <Opener />
        <Host from="workspace" />
      </SessionProvider>
    </ToastProvider>,
  );
  expect(
    await screen.findByRole("heading", { name: "Join your team, or start one." }),
  ).toBeVisible();
  const steps = screen.getByRole("navigation", { name: "Steps" });
  expect(within(steps).getByRole("button", { name: /You/ })).toBeEnabled();
  expect(within(steps).getByRole("button", { name: /Teammates/ })).toBeDisabled();
  await userEvent.click(button("Cancel"));
  expect(await screen.findByText("Workspace Atlas")).toBeVisible();
  expect(store.snapshot().active).toEqual({ server: A, workspaceId: "w1" });
  expect(fake.requests.some((r) => r.method === "POST")).toBe(false);
});

it("keeps a failure of this computer with its path: the commands path starts clean and has its own", async () => {
  const connect = vi.fn(async () => {
    throw new Error("This build of Pellmora doesn't include the gateway.");
  });
  mount({ from: "start", inShell: true, connect: connect as never });
  await screen.findByRole("heading", { name: "Let's set you up, Ada." });
  await userEvent.click(button("Continue"));
  await joinByCode();
  await userEvent.click(button("Continue"));
  await userEvent.click(await screen.findByRole("button", { name: "Skip for now" }));
  await screen.findByRole("heading", { name: "Run your agents on this computer." });
  fake.routes["POST /api/gateways"] = {
    json: { gateway: { id: "g2", name: "Ada's computer" }, token: TOKEN, commands: [] },
  };
  fake.routes["DELETE /api/gateways/g2"] = { json: {} };

  await userEvent.click(button("Use this computer"));
  expect(
    await screen.findByText("This build of Pellmora doesn't include the gateway."),
  ).toBeVisible();
  // The computer made for the attempt went away with it.
  expect(sent("DELETE", "/api/gateways/g2")).toHaveLength(1);

  await userEvent.click(button("Use another computer or a server"));
  expect(screen.getByRole("button", { name: "Get the commands" })).toBeEnabled();
  expect(screen.queryByText("This build of Pellmora doesn't include the gateway.")).toBeNull();

  fake.routes["POST /api/gateways"] = {
    status: 503,
    json: { error: "The server is busy. Try again in a minute." },
  };
  await userEvent.click(button("Get the commands"));
  expect(await screen.findByText("The server is busy. Try again in a minute.")).toBeVisible();
});

it("starts this computer in the app, stops reading runs when the step is left, and opens AI tools", async () => {
  const connect = vi.fn(async () => {
    throw new Error("unused");
  });
  connect.mockResolvedValue({ supported: true, available: true, connections: [] } as never);
  me = { ...me, user: { ...user, title: "Founder" } as Me["user"] };
  mount({ from: "start", inShell: true, connect: connect as never });
  await screen.findByRole("heading", { name: "Let's set you up, Ada." });
  // What the user does comes from their own record: no workspace, no member yet.
  expect(screen.getByLabelText(/What you do/)).toHaveValue("Founder");
  await userEvent.click(button("Continue"));
  // Nothing changed: nothing saved.
  expect(sent("PATCH", "/api/me")).toHaveLength(0);
  await joinByCode();
  await userEvent.click(button("Continue"));
  await userEvent.click(await screen.findByRole("button", { name: "Skip for now" }));

  expect(
    await screen.findByRole("heading", { name: "Run your agents on this computer." }),
  ).toBeVisible();
  expect(screen.queryByText(/Node 22\+/)).toBeNull();
  fake.routes["POST /api/gateways"] = {
    json: { gateway: { id: "g2", name: "Ada's computer" }, token: TOKEN, commands: [] },
  };
  fake.routes["GET /api/gateways"] = {
    json: [{ id: "g2", name: "Ada's computer", online: false }],
  };
  await userEvent.click(button("Use this computer"));
  expect(await screen.findByText("Starting Ada's computer…")).toBeVisible();
  expect(sent("POST", "/api/gateways")[0]!.body).toEqual({
    name: "Ada's computer",
    kind: "computer",
  });
  expect(connect).toHaveBeenCalledWith(A, TOKEN);
  // The app path never shows the token.
  expect(screen.queryByText(TOKEN, { exact: false })).toBeNull();
  await userEvent.click(button("I'll do this later"));

  await screen.findByRole("heading", { name: "Pick a starting point." });
  await userEvent.click(screen.getByRole("radio", { name: /Scout/ }));
  expect(
    screen.getByText("Scout starts working once Ada's computer connects."),
  ).toBeInTheDocument();
  await createScout();
  expect(
    screen.getByText(
      "Mention it in #general. It answers in the thread once its computer connects.",
    ),
  ).toBeVisible();
  fake.routes["GET /api/rooms/r-general/runs"] = {
    json: [
      {
        id: "run-1",
        agentMemberId: "m-agent",
        status: "queued",
        waitReason: "computer_offline",
        triggerMessageId: "msg-1",
      },
    ],
  };
  fake.routes["POST /api/runs/run-1/cancel"] = { status: 409, json: { error: "Too late." } };
  await sendMention();
  await tick(1500);
  expect(
    await screen.findByText("Scout is waiting for Ada's computer to come online"),
  ).toBeVisible();
  await userEvent.click(button("Cancel"));
  expect(await screen.findByText("Too late.")).toBeVisible();

  await userEvent.click(button("Back"));
  expect(await screen.findByRole("heading", { name: "Scout is ready." })).toBeVisible();
  expect(screen.getByText("Runs on Ada's computer.")).toBeInTheDocument();
  expect(screen.getByText("Read only · Haiku")).toBeInTheDocument();
  const reads = sent("GET", "/api/rooms/r-general/runs").length;
  await tick(6000);
  expect(sent("GET", "/api/rooms/r-general/runs")).toHaveLength(reads);

  await userEvent.click(button("Continue"));
  me = {
    ...me,
    workspace,
    workspaces: [workspace],
    member: { id: "m1", kind: "human", displayName: "Ada Quist" },
  };
  await userEvent.click(await screen.findByRole("button", { name: "Set it up" }));
  expect(await screen.findByText("Workspace Hollin Works")).toBeVisible();
  expect(takePendingSettings()).toEqual({ tab: "account", accountSection: "ai-tools" });
});

it("names the computer after a renamed user, and keeps them where they went when an answer is late", async () => {
  mount({ from: "start" });
  const nameField = await screen.findByLabelText("Your name");
  await userEvent.clear(nameField);
  await userEvent.type(nameField, "Bea Quist");
  expect(screen.getByRole("heading", { name: "Let's set you up, Bea." })).toBeVisible();
  await userEvent.click(button("Continue"));
  await joinByCode();
  await userEvent.click(button("Continue"));
  await userEvent.click(await screen.findByRole("button", { name: "Skip for now" }));
  expect(await screen.findByLabelText("Name it")).toHaveValue("Bea's computer");
  await userEvent.click(button("I'll do this later"));

  // The user goes back while the agent is still being made.
  let answer!: () => void;
  fake.routes["POST /api/agents"] = () =>
    new Promise((done) => (answer = () => done({ json: agent })));
  await screen.findByRole("heading", { name: "Pick a starting point." });
  await userEvent.click(screen.getByRole("radio", { name: /Scout/ }));
  await userEvent.click(button("Create Scout"));
  await userEvent.click(button("Back"));
  await screen.findByRole("heading", { name: "Connect the computer your agents will run on." });
  await act(async () => answer());
  await waitFor(() =>
    expect(
      within(screen.getByRole("navigation", { name: "Steps" })).getByRole("button", {
        name: /First agent/,
      }),
    ).toHaveAttribute("data-done", "1"),
  );
  expect(
    screen.getByRole("heading", { name: "Connect the computer your agents will run on." }),
  ).toBeVisible();
  await userEvent.click(button("I'll do this later"));
  expect(await screen.findByRole("heading", { name: "Scout is ready." })).toBeVisible();
});

it("shows the step count and a progress bar instead of the side column when narrow", async () => {
  const Observer = globalThis.ResizeObserver;
  globalThis.ResizeObserver = class {
    constructor(private fn: ResizeObserverCallback) {}
    observe(el: HTMLElement) {
      el.getBoundingClientRect = () => ({ width: 640 }) as DOMRect;
      this.fn([{ contentRect: { width: 640 } } as ResizeObserverEntry], this as never);
    }
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  try {
    mount({ from: "start" });
    expect(await screen.findByText("Step 1 of 6")).toBeVisible();
    expect(screen.getByRole("progressbar", { name: "Onboarding progress" })).toHaveAttribute(
      "aria-valuenow",
      "1",
    );
    expect(screen.queryByRole("navigation", { name: "Steps" })).toBeNull();
    expect(screen.queryByRole("group", { name: "Preview" })).toBeNull();
  } finally {
    globalThis.ResizeObserver = Observer;
  }
});

import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { ApiError } from "../../lib/api/errors";
import { AbilitiesSection } from "./AbilitiesSection";
import { resetCapabilities } from "./catalogue";
import type { PermissionRule } from "./rules";
import { DraftHost, MIRA, TOMAS, current, fakeWorkspace, scout } from "./testHarness";

vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => current.workspace,
}));
vi.mock("../draft", async () => (await import("./testHarness")).draftModule());
const tools = vi.hoisted(() => ({ client: null as unknown }));
vi.mock("../clients/tools", async (original) => ({
  ...(await original<typeof import("../clients/tools")>()),
  useToolsClient: () => tools.client,
}));

beforeEach(() => resetCapabilities());

function setup(options: Parameters<typeof fakeWorkspace>[0], values = {}) {
  const fake = fakeWorkspace(options);
  tools.client = fake.tools;
  const view = render(
    <DraftHost agent={options.agent} values={values}>
      <AbilitiesSection agentId={options.agent.id} />
    </DraftHost>,
  );
  return { ...fake, view };
}

const rule = (id: string, text: string, fields: Partial<PermissionRule> = {}): PermissionRule => ({
  id,
  rule: text,
  source: "manual",
  createdBy: MIRA.id,
  createdAt: "2025-03-04T10:00:00Z",
  ...fields,
});

const sub = () => screen.getByRole("heading", { name: "What it can do" }).nextSibling;

describe("What it can do for those who manage it", () => {
  it("waits for the catalogue", async () => {
    let answer!: (v: unknown) => void;
    setup({
      agent: scout(),
      api: { capabilities: () => new Promise((resolve) => (answer = resolve)) },
    });
    expect(screen.getByText("Loading…")).toBeInTheDocument();
    expect(screen.queryByRole("group", { name: /Files/ })).toBeNull();
    const { CATALOGUE } = await import("./testing");
    await act(async () => answer(CATALOGUE));
    expect(screen.getByRole("group", { name: /Files/ })).toBeInTheDocument();
  });

  it("turns the template into the one that matches, or custom, as access and groups change", async () => {
    setup({ agent: scout() });
    const starts = await screen.findByRole("group", { name: "Starts from" });
    expect(within(starts).getByRole("radio", { name: /Researcher/ })).toBeChecked();

    fireEvent.click(screen.getByRole("radio", { name: /Can edit files/ }));
    expect(within(starts).getByRole("radio", { name: /Editor/ })).toBeChecked();
    expect(current.draft!.dirty("abilities")).toEqual(["template", "accessLevel"]);

    fireEvent.click(screen.getByRole("checkbox", { name: /Run tests/ }));
    expect(within(starts).getByRole("radio", { name: /Custom/ })).toBeChecked();
    expect(sub()).toHaveTextContent(
      "Scout can read and edit files in its folder, read git history, look at GitHub, run tests and use the web. Anything else, it is told no.",
    );
    expect(screen.getByText("Unsaved abilities")).toBeInTheDocument();
  });

  it("takes a template's settings when one is chosen", async () => {
    setup({ agent: scout() });
    fireEvent.click(await screen.findByRole("radio", { name: /Builder/ }));
    expect(current.draft!.values).toMatchObject({ template: "builder", accessLevel: "full" });
    const files = screen.getByRole("group", { name: /Files/ });
    expect(within(files).getByRole("radio", { name: /Full access/ })).toBeChecked();
    expect(screen.getByText(/It runs any command as you/)).toBeInTheDocument();
    expect(screen.getByText(/Only for agents you trust with this computer/)).toBeInTheDocument();
    // Full access: no command groups, the full-access sentence, never asks.
    expect(screen.queryByRole("group", { name: /Commands it may run/ })).toBeNull();
    expect(sub()).toHaveTextContent(
      "Scout can do anything on its computer, as you: any command, any file.",
    );
    expect(screen.getByText("Full access never needs to ask.")).toBeInTheDocument();
  });

  it.each([
    [
      "Claude Code",
      "claude-code",
      "read_only",
      "Each group is a set of Claude Code rules, like Bash(git log:*).",
      "Reads files in its folder and searches the web. Can't change anything.",
    ],
    [
      "Codex, read only",
      "codex",
      "read_only",
      "Codex runs commands in its sandbox. Read only can't change files or reach the network, so groups that do need Can edit files.",
      "Reads files and runs commands that only read, in Codex's sandbox. Can't change anything.",
    ],
    [
      "Codex, editing",
      "codex",
      "edit",
      "Codex runs commands in its sandbox, in its folder. The network is on only when a group needs it.",
      "Reads files and runs commands that only read, in Codex's sandbox. Can't change anything.",
    ],
  ])("describes groups and access for %s", async (_, runtime, accessLevel, groupsSub, readOnly) => {
    setup({ agent: scout({ runtime, accessLevel }) });
    const groups = await screen.findByRole("group", { name: /Commands it may run/ });
    expect(groups).toHaveTextContent(groupsSub);
    expect(screen.getByRole("group", { name: /Files/ })).toHaveTextContent(readOnly);
    const tagged = within(groups)
      .getByRole("checkbox", { name: /Run tests/ })
      .closest("label")!;
    if (runtime === "codex") {
      expect(tagged).toHaveTextContent("changes files");
      expect(
        within(groups)
          .getByRole("checkbox", { name: /Look at GitHub/ })
          .closest("label"),
      ).toHaveTextContent("network");
    } else {
      expect(tagged).not.toHaveTextContent("changes files");
    }
  });

  it("warns that a shared agent's users get its access, and offers session access to the owner", async () => {
    setup({ agent: scout({ shareMode: "people", accessLevel: "edit" }) });
    expect(
      await screen.findByText(
        "People who can use Scout get this too: its commands run as you, on Mira's laptop.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByRole("switch", { name: "Let it check on my sessions" })).toBeInTheDocument();
  });

  it("names the owner in the warning for another manager, without session access", async () => {
    setup({ agent: scout({ shareMode: "everyone", accessLevel: "edit" }), me: TOMAS });
    expect(
      await screen.findByText(/its commands run as Mira, on Mira's laptop\./),
    ).toBeInTheDocument();
    expect(screen.queryByRole("switch", { name: "Let it check on my sessions" })).toBeNull();
  });

  it("hides Always allowed for a Codex agent that is told no", async () => {
    const { api } = setup({ agent: scout({ runtime: "codex", permissionMode: "deny" }) });
    await screen.findByRole("group", { name: /Files/ });
    expect(screen.queryByText("Always allowed")).toBeNull();
    expect(api.permissionRules).not.toHaveBeenCalled();
  });
});

describe("What it can do for everyone else", () => {
  it("shows read-only rows", async () => {
    setup({
      agent: scout({ permissionMode: "ask", commandGroups: ["git-read", "gone"] }),
      me: TOMAS,
      manages: false,
    });
    expect(
      await screen.findByText("Only Mira and the people they let manage Scout can change this."),
    ).toBeInTheDocument();
    const facts = Object.fromEntries(
      screen.getAllByRole("term").map((dt) => [dt.textContent, dt.nextSibling!.textContent]),
    );
    expect(facts).toEqual({
      "Starts from": "Researcher",
      Files: "Read only",
      "The web": "On",
      "When it needs permission": "Asks Mira",
      "Commands it runs without asking": "Read git historygone",
    });
    expect(screen.queryByRole("radio")).toBeNull();
  });

  it("says Denied and leaves out commands with full access", async () => {
    setup({
      agent: scout({ template: "builder", accessLevel: "full", permissionMode: "ask" }),
      manages: false,
    });
    await screen.findByText("Builder");
    expect(screen.getByText("Denied")).toBeInTheDocument();
    expect(screen.queryByText("Commands it runs without asking")).toBeNull();
  });
});

describe("Always allowed", () => {
  const RULES = [
    rule("group:git-read:1", "Bash(git log:*)", { source: "group" }),
    rule("group:git-read:2", "Bash(git diff:*)", { source: "group" }),
    rule("template:template:1", "WebFetch", { source: "template" }),
    rule("group:mystery:1", "Bash(x:*)", { source: "group" }),
    rule("r1", "Bash(npm test:*)"),
    rule("r2", "Bash(make:*)", { source: "approval", createdBy: TOMAS.id, createdAt: null }),
  ];

  it("folds group and template rules and lists the others with their source", async () => {
    const { api } = setup({
      agent: scout(),
      api: {
        permissionRules: vi.fn(() => Promise.resolve(RULES)),
        removePermissionRule: vi.fn(() => Promise.resolve(RULES.slice(0, 5))),
      },
    });
    const line = await screen.findByText(
      "4 rules from its command groups: Read git history, its template, mystery",
    );
    fireEvent.click(within(line.parentElement!).getByRole("button", { name: "Show" }));
    const folded = screen.getByText("WebFetch").closest("ul")!;
    expect(within(folded).getAllByText("command group")).toHaveLength(3);
    expect(within(folded).getByText("template")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Hide" }));
    expect(screen.queryByText("WebFetch")).toBeNull();

    expect(screen.getByText("Bash(npm test:*)").nextSibling).toHaveTextContent(/^added · Mira · /);
    expect(screen.getByText("Bash(make:*)").nextSibling).toHaveTextContent(
      /^from a request · Tomás$/,
    );
    fireEvent.click(screen.getByRole("button", { name: "Remove Bash(make:*)" }));
    expect(await screen.findByText("Scout asks before Bash(make:*) again")).toBeInTheDocument();
    expect(api.removePermissionRule).toHaveBeenCalledWith("a-scout", "r2");
    expect(screen.queryByText("Bash(make:*)")).toBeNull();
  });

  it("refuses a rule that is Full access in disguise without sending it", async () => {
    const { api } = setup({
      agent: scout(),
      api: {
        addPermissionRule: vi.fn(() => Promise.resolve([rule("r9", "Bash(npm run lint:*)")])),
      },
    });
    const field = await screen.findByRole("textbox", { name: "Add a rule" });
    for (const refused of ["Bash(*)", "Bash", "Bash(bash -c:*)", "Bash(python -c:*)"]) {
      fireEvent.change(field, { target: { value: refused } });
      fireEvent.click(screen.getByRole("button", { name: "Add" }));
      expect(screen.getByRole("alert")).toHaveTextContent(/Full access in disguise/);
    }
    expect(api.addPermissionRule).not.toHaveBeenCalled();
    // Typing again clears it; an allowed rule goes as typed, trimmed.
    fireEvent.change(field, { target: { value: "  Bash(npm run lint:*) " } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(await screen.findByText("Bash(npm run lint:*)")).toBeInTheDocument();
    expect(api.addPermissionRule).toHaveBeenCalledWith("a-scout", { rule: "Bash(npm run lint:*)" });
    expect(field).toHaveValue("");
  });

  it("toasts the server's refusal and keeps what was typed", async () => {
    setup({
      agent: scout(),
      api: { addPermissionRule: vi.fn(() => Promise.reject(new ApiError("No rules today.", 400))) },
    });
    const field = await screen.findByRole("textbox", { name: "Add a rule" });
    fireEvent.change(field, { target: { value: "Read(~/notes/**)" } });
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(await screen.findByText("No rules today.")).toBeInTheDocument();
    expect(field).toHaveValue("Read(~/notes/**)");
  });

  it("adds each missing rule of a common tool, one after another, as the catalogue has it", async () => {
    let list = [rule("r1", "Bash(jq:*)")];
    const order: string[] = [];
    const addPermissionRule = vi.fn(async (_: string, body: { rule: string }) => {
      order.push(body.rule);
      await Promise.resolve();
      list = [...list, rule(`r${list.length + 1}`, body.rule)];
      return list;
    });
    setup({
      agent: scout(),
      api: { permissionRules: vi.fn(() => Promise.resolve(list)), addPermissionRule },
      catalog: () =>
        Promise.resolve({
          cliPresets: [
            { id: "jq", label: "jq", description: "JSON", rules: ["Bash(jq:*)"] },
            {
              id: "media",
              label: "ffmpeg",
              description: "Audio and video",
              rules: ["Bash(jq:*)", "Bash(ffmpeg:*)", "Bash(sh -c ffprobe:*)"],
            },
          ],
        }),
    });
    const preset = await screen.findByRole("button", { name: "ffmpeg" });
    expect(preset).toHaveAttribute("title", "Audio and video");
    expect(screen.queryByRole("button", { name: "jq" })).toBeNull();
    fireEvent.click(preset);
    expect(await screen.findByText("Scout runs ffmpeg without asking")).toBeInTheDocument();
    // Presets aren't put through the typed-rule check.
    expect(order).toEqual(["Bash(ffmpeg:*)", "Bash(sh -c ffprobe:*)"]);
    expect(screen.getByText("Bash(sh -c ffprobe:*)")).toBeInTheDocument();
    expect(screen.queryByText("Common tools")).toBeNull();
  });

  it("is empty after a failed load and says how to add rules", async () => {
    setup({
      agent: scout(),
      api: { permissionRules: vi.fn(() => Promise.reject(new ApiError("Down", 500))) },
    });
    expect(
      await screen.findByText(/^Nothing yet\. Turn on a command group above, add a rule here/),
    ).toHaveTextContent(
      "or use Always allow when Scout asks to do something, like Bash(git log:*).",
    );
  });

  it("is fetched again when the saved groups change", async () => {
    const permissionRules = vi.fn(() => Promise.resolve([]));
    const { view } = setup({ agent: scout(), api: { permissionRules } });
    await screen.findByText(/^Nothing yet/);
    // An unsaved change doesn't refetch.
    fireEvent.click(screen.getByRole("checkbox", { name: /Run tests/ }));
    expect(permissionRules).toHaveBeenCalledTimes(1);
    const saved = scout({ commandGroups: ["git-read"] });
    fakeWorkspace({ agent: saved, api: { permissionRules } });
    view.rerender(
      <DraftHost agent={saved}>
        <AbilitiesSection agentId={saved.id} />
      </DraftHost>,
    );
    await waitFor(() => expect(permissionRules).toHaveBeenCalledTimes(2));
  });
});

import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { FakeReply } from "../../../lib/api/testing";
import { member } from "../../../lib/live/testing";
import { renderInWorkspace, viewer } from "../../../messages/row/testing";
import { OwnerAskCard } from "./OwnerAskCard";
import { OwnerAsksProvider } from "./OwnerAsksProvider";
import { resetOwnerAskStoresForTests } from "./store";
import type { OwnerAsk } from "./types";

// Each test loads a workspace on a fake server: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000, hookTimeout: 15_000 });

const MEMBERS = [
  viewer,
  member({ id: "m-tomas", displayName: "Tomás Berg", handle: "tomas" }),
  member({ id: "m-scout", kind: "agent", displayName: "Scout", handle: "scout" }),
];

const ACCESS_ASK: OwnerAsk = {
  id: "oa-1",
  kind: "owner",
  agentId: "m-scout",
  requesterId: "m-tomas",
  targetId: "m-me",
  status: "open",
  canDecide: true,
  createdAt: new Date(2026, 9, 14, 9, 5).toISOString(),
  triggerExcerpt: "@scout fix the lint errors in src",
  why: "The fix touches src and needs the linter.",
  access: {
    folders: [
      { path: "src", edit: true },
      { path: "docs", edit: false },
    ],
    commands: ["Bash(npm run lint:*)", "Bash(*)"],
    web: ["eslint.org"],
  },
};

let mounted: ReturnType<typeof renderInWorkspace> | null = null;

async function show(ask: OwnerAsk, decide: FakeReply = { json: { ...ask, status: "allowed" } }) {
  mounted = renderInWorkspace(
    <OwnerAsksProvider>
      <OwnerAskCard ask={ask} />
    </OwnerAsksProvider>,
    {
      members: MEMBERS,
      features: ["owner-access"],
      routes: {
        "GET /api/owner-asks": { json: { asks: [ask] } },
        [`POST /api/owner-asks/${ask.id}/decide`]: decide,
      },
    },
  );
  await screen.findByRole("article");
  return mounted;
}

const decisions = () =>
  mounted!.fetch.requests.filter((r) => r.method === "POST" && r.url.includes("/decide"));
const box = (name: string) => screen.getByRole("checkbox", { name });

afterEach(() => {
  mounted?.fetch.restore();
  mounted?.unmount();
  mounted = null;
  resetOwnerAskStoresForTests();
});

describe("an owner ask for access", () => {
  it("shows what is asked, ticked except a rule that can't be allowed", async () => {
    await show(ACCESS_ASK);
    expect(
      screen.getByRole("article", { name: "Tomás Berg asks Scout, your agent, for access" }),
    ).toBeInTheDocument();
    expect(screen.getByText("Tomás wrote")).toBeInTheDocument();
    expect(screen.getByText("Why: The fix touches src and needs the linter.")).toBeInTheDocument();
    expect(box("src")).toBeChecked();
    expect(box("Can change files")).toBeChecked();
    expect(screen.getByText("Read only")).toBeInTheDocument();
    expect(box("npm run lint")).toBeChecked();
    expect(box("Bash(*)")).not.toBeChecked();
    expect(box("Bash(*)")).toBeDisabled();
    expect(box("eslint.org")).toBeChecked();
    expect(
      screen.getByText(
        "Only Tomás's runs of Scout get it, and only what's ticked. You can take it back in Scout's settings › Sharing.",
      ),
    ).toBeInTheDocument();
  });

  it("sends only the ticked items, a folder's edit only while it stays ticked, with the duration", async () => {
    await show(ACCESS_ASK);
    fireEvent.click(box("src"));
    expect(box("Can change files")).toBeDisabled();
    expect(box("Can change files")).not.toBeChecked();
    fireEvent.click(box("eslint.org"));
    fireEvent.click(screen.getByRole("button", { name: "For how long" }));
    fireEvent.click(screen.getByRole("option", { name: "Always for Tomás" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Allow" })));
    expect(decisions().map((r) => r.body)).toEqual([
      {
        action: "allow",
        access: {
          folders: [{ path: "docs", edit: false }],
          commands: ["Bash(npm run lint:*)"],
          web: [],
        },
        scope: "always",
      },
    ]);
    expect(await screen.findByText("Allowed. Scout carries on for Tomás.")).toBeInTheDocument();
  });

  it("keeps the folder but drops its edit when only “Can change files” is unticked", async () => {
    await show(ACCESS_ASK);
    fireEvent.click(box("Can change files"));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Allow" })));
    const body = decisions()[0]!.body as { access: { folders: unknown[] } };
    expect(body.access.folders).toEqual([
      { path: "src", edit: false },
      { path: "docs", edit: false },
    ]);
  });

  it("can't be allowed with nothing ticked", async () => {
    await show({
      ...ACCESS_ASK,
      access: { folders: [], commands: ["Bash(*)"], web: ["eslint.org"] },
    });
    fireEvent.click(box("eslint.org"));
    const allow = screen.getByRole("button", { name: "Pick something to allow" });
    expect(allow).toBeDisabled();
  });

  it("declines from the text form, with the reason only when one is given, and can go back", async () => {
    await show(ACCESS_ASK, { json: { ...ACCESS_ASK, status: "declined" } });
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    expect(screen.getByLabelText("Why not? (optional)")).toHaveAttribute("maxLength", "500");
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.getByRole("button", { name: "Allow" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Decline" })));
    expect(decisions().map((r) => r.body)).toEqual([{ action: "decline" }]);
    expect(await screen.findByText("Declined")).toBeInTheDocument();
  });

  it("toasts the server's refusal and leaves the card as it was", async () => {
    await show(ACCESS_ASK, { status: 403, json: { error: "Only Mira can decide this." } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Allow" })));
    expect(await screen.findByRole("alert")).toHaveTextContent("Only Mira can decide this.");
    expect(screen.getByRole("button", { name: "Allow" })).toBeEnabled();
    expect(box("src")).toBeChecked();
  });
});

describe("an owner ask without access", () => {
  const QUESTION: OwnerAsk = {
    ...ACCESS_ASK,
    id: "oa-2",
    access: null,
    triggerExcerpt: null,
    why: null,
    question: "Which branch is staging on?",
  };

  it("starts in the reply form and sends the answer", async () => {
    await show(QUESTION, { json: { ...QUESTION, status: "answered" } });
    expect(
      screen.getByRole("article", {
        name: "Tomás Berg asks Scout, your agent, a question for you",
      }),
    ).toBeInTheDocument();
    const send = screen.getByRole("button", { name: "Send answer" });
    expect(send).toBeDisabled();
    const text = screen.getByLabelText("Your answer goes to Scout, which carries on for Tomás");
    expect(text).toHaveAttribute("maxLength", "8000");
    fireEvent.change(text, { target: { value: "  release/2.4  " } });
    await act(async () => fireEvent.click(send));
    expect(decisions().map((r) => r.body)).toEqual([{ action: "reply", text: "release/2.4" }]);
    expect(await screen.findByText("Sent to Scout")).toBeInTheDocument();
  });

  it("offers Decline for a plain question to the owner, and back to the reply", async () => {
    await show(QUESTION, { json: { ...QUESTION, status: "declined" } });
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    fireEvent.change(screen.getByLabelText("Why not? (optional)"), {
      target: { value: "Ask Mira" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.getByRole("button", { name: "Send answer" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    fireEvent.change(screen.getByLabelText("Why not? (optional)"), {
      target: { value: "Ask Mira" },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Decline" })));
    expect(decisions().map((r) => r.body)).toEqual([{ action: "decline", text: "Ask Mira" }]);
  });

  it("gives an agent's own question only the reply form", async () => {
    await show({ ...QUESTION, kind: "question" });
    expect(screen.getByRole("article", { name: "Scout, for Tomás Berg, asks you" })).toBeVisible();
    expect(screen.queryByRole("button", { name: "Decline" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
  });
});

it("shows the settled line instead of the decision once the answer settles it", async () => {
  const decided = {
    ...ACCESS_ASK,
    status: "allowed",
    decidedBy: "m-me",
    granted: { folders: [], commands: ["Bash(npm run lint:*)"], web: [] },
  };
  await show(ACCESS_ASK, { json: decided });
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "Allow" })));
  // The card in Activity is fed from the store, which now holds the answer.
  mounted!.rerender(
    <OwnerAsksProvider>
      <OwnerAskCard ask={decided} />
    </OwnerAsksProvider>,
  );
  const card = screen.getByRole("article");
  await waitFor(() => expect(within(card).getByText("Nelka allowed npm run lint")).toBeVisible());
  expect(within(card).queryByRole("button")).toBeNull();
  expect(
    within(card)
      .getAllByRole("checkbox")
      .every((b) => (b as HTMLInputElement).disabled),
  ).toBe(true);
});

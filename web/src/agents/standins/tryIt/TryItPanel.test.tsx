import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { NEW_PLAN } from "../plan";
import { TryItPanel, type TryItPanelProps } from "./TryItPanel";

vi.setConfig({ testTimeout: 15_000 });

let harness: Harness;
afterEach(() => harness.fetch.restore());

const PREVIEW = "POST /api/stand-ins/preview";

async function show(props: TryItPanelProps, reply: unknown = { json: {} }) {
  harness = settingsHarness({
    members: [
      member({ id: "m-tomas", displayName: "Tomás Berg" }),
      member({ id: "m-anna", displayName: "Anna Reyes" }),
    ],
  });
  harness.fetch.routes["GET /api/conversations"] = {
    json: [
      { id: "r-launch", kind: "room", name: "launch", memberIds: ["m-me", "m-tomas"] },
      { id: "d-anna", kind: "dm", memberIds: ["m-me", "m-anna"] },
    ],
  };
  harness.fetch.routes[PREVIEW] = reply as never;
  render(<TryItPanel {...props} />, { wrapper: harness.Wrapper });
  await act(async () => {});
}

const asked = () =>
  harness.fetch.requests.filter((r) => r.url.endsWith("/api/stand-ins/preview")).map((r) => r.body);
const tryIt = () => userEvent.click(screen.getByRole("button", { name: "Try it" }));

async function pick(select: string, option: string) {
  await userEvent.click(screen.getByRole("button", { name: select }));
  await userEvent.click(screen.getByRole("option", { name: option }));
}

describe("trying the stand-in", () => {
  it("refuses a blank message without asking", async () => {
    await show({ agentId: "a-stand" });
    await userEvent.type(screen.getByRole("textbox", { name: "Message" }), "   ");
    await tryIt();
    expect(screen.getByRole("alert")).toHaveTextContent("Write a message to try it with.");
    expect(asked()).toEqual([]);
  });

  it("asks with the text, place, conversation and the person's first name", async () => {
    await show({ agentId: "a-stand" });
    expect(screen.getByRole("textbox", { name: "Message" })).toHaveAttribute(
      "placeholder",
      "Hey Nelka, are we still launching on November 3? I need to tell the client today.",
    );
    expect(screen.getByRole("button", { name: "Where" })).toHaveTextContent("Mentions in rooms");
    await userEvent.click(screen.getByRole("button", { name: "In" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "No conversation",
      "#launch",
      "Anna",
    ]);
    await userEvent.click(screen.getByRole("option", { name: "#launch" }));
    await pick("Where", "Threads you're in");
    await pick("As if from", "Tomás Berg");
    await userEvent.type(screen.getByRole("textbox", { name: "Message" }), "  Still on?  ");
    await tryIt();
    expect(asked()).toEqual([
      {
        body: "Still on?",
        place: "threads",
        roomId: "r-launch",
        asker: "Tomás",
        agentId: "a-stand",
      },
    ]);
  });

  it("while setting up, asks on the computer with the plan", async () => {
    const plan = { ...NEW_PLAN, places: ["dms" as const] };
    await show({ gatewayId: "g-desk", plan, titled: true });
    expect(screen.getByRole("heading", { name: "Try it" })).toBeInTheDocument();
    expect(
      screen.getByText(/It never answers you, Nelka, so this is how you try it\./),
    ).toBeInTheDocument();
    await userEvent.type(screen.getByRole("textbox", { name: "Message" }), "Hi");
    await tryIt();
    expect(asked()).toEqual([
      {
        body: "Hi",
        place: "room_mentions",
        roomId: null,
        asker: "A colleague",
        gatewayId: "g-desk",
        plan,
      },
    ]);
  });

  it("can't be tried without an agent or a computer", async () => {
    await show({ plan: NEW_PLAN, titled: true });
    expect(screen.getByRole("button", { name: "Try it" })).toBeDisabled();
  });

  it("shows it's asking, and the failure's message as a danger note", async () => {
    let answer: (reply: unknown) => void = () => undefined;
    await show({ agentId: "a-stand" }, () => new Promise((resolve) => (answer = resolve)));
    await userEvent.type(screen.getByRole("textbox", { name: "Message" }), "Hi");
    await tryIt();
    const busy = screen.getByRole("button", { name: "Asking…" });
    expect(busy).toBeDisabled();
    expect(screen.getByText("It runs on your computer, like a real reply.")).toBeInTheDocument();
    await act(async () =>
      answer({ status: 503, json: { error: "None of your computers answered." } }),
    );
    expect(screen.getByRole("alert")).toHaveTextContent("None of your computers answered.");
    expect(screen.getByRole("button", { name: "Try it" })).toBeEnabled();
    expect(screen.queryByText(/runs on your computer/)).not.toBeInTheDocument();
  });
});

describe("what it would say", () => {
  it("draws the reply as the viewer's message with the stand-in tag, through the Markdown renderer", async () => {
    await show(
      { agentId: "a-stand" },
      {
        json: {
          reply:
            'Yes, **still on**. <img src="x" onerror="alert(1)"> Ask [Joren](javascript:alert(1)).',
          heldBack: true,
          notes: ["It mentioned Joren."],
          ranOn: "Desk",
        },
      },
    );
    await userEvent.type(screen.getByRole("textbox", { name: "Message" }), "Still on?");
    await tryIt();
    expect(
      await screen.findByText("A message like this would set it off right now."),
    ).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "It would reply" })).toBeInTheDocument();
    const row = screen.getByRole("article");
    expect(within(row).getByText("Stand-in for Nelka")).toBeInTheDocument();
    expect(within(row).getByText("Nelka Dev")).toBeInTheDocument();
    expect(within(row).getByText("still on").tagName).toBe("STRONG");
    expect(row.querySelector("[onerror]")).toBeNull();
    expect(row.querySelector('a[href^="javascript"]')).toBeNull();
    expect(screen.getAllByRole("listitem").map((li) => li.textContent)).toEqual([
      "The answer check held its reply back: this is what it would say instead.",
      "It mentioned Joren.",
      "Ran on Desk. Nothing was posted.",
    ]);
  });

  it("shows why it wouldn't step in, its error, and the away note when there's no reply", async () => {
    await show(
      { agentId: "a-stand" },
      {
        json: {
          reasons: ["You're not away.", "It's switched off."],
          error: "The answer check failed.",
          awayNote: "Nelka is away until Monday.",
        },
      },
    );
    await userEvent.type(screen.getByRole("textbox", { name: "Message" }), "Hi");
    await tryIt();
    expect(
      await screen.findByText("Right now it wouldn't step in: You're not away. It's switched off."),
    ).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent("The answer check failed.");
    expect(
      screen.getByRole("heading", { name: "It would post your away note" }),
    ).toBeInTheDocument();
    const row = screen.getByRole("article");
    expect(row).toHaveTextContent("Nelka is away until Monday.");
    expect(row).toHaveTextContent("Nelka's away note, posted by their stand-in.");
    expect(screen.queryByText(/Nothing was posted/)).not.toBeInTheDocument();
  });
});

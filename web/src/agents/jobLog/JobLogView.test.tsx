import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui";
import type { JobLogClient, JobLogEntry } from "./client";
import { JobLogView } from "./JobLogView";
import { JOB_LOG_POLL_MS } from "./useJobLog";

const live = vi.hoisted(() => ({ workspace: {} as unknown, client: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("./client", async (original) => ({
  ...(await original<typeof import("./client")>()),
  useJobLogClient: () => live.client,
}));

const NOW = new Date(2026, 2, 11, 15, 30);
const ago = (minutes: number) => new Date(NOW.getTime() - minutes * 60_000).toISOString();

const tomas = member({ id: "m-tomas", displayName: "Tomás Berg" });
const rooms = [
  conversation({ id: "r-launch", kind: "room", name: "launch" }),
  conversation({ id: "c-chat", kind: "agent", purpose: "agent_chat" }),
  conversation({ id: "d-1", kind: "dm" }),
];

function entry(id: string, fields: Partial<JobLogEntry> = {}): JobLogEntry {
  return {
    id,
    outcome: "answered",
    askedBy: "m-tomas",
    question: `Question ${id}`,
    roomId: null,
    createdAt: ago(1),
    note: null,
    answer: null,
    ...fields,
  };
}

/** A client whose answers the test hands out one by one. */
function pendingClient() {
  const asks: {
    agentId: string;
    before?: string | null;
    answer(e: JobLogEntry[]): void;
    fail(): void;
  }[] = [];
  const client: JobLogClient = {
    log: (agentId, before) =>
      new Promise((resolve, reject) =>
        asks.push({ agentId, before, answer: resolve, fail: () => reject(new Error("Offline.")) }),
      ),
  };
  return { client, asks };
}

const flush = () => act(async () => {});
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

function show(agentId = "a-1", client: JobLogClient) {
  live.client = client;
  live.workspace = {
    member: (id: string | null | undefined) => (id === tomas.id ? tomas : undefined),
    state: { conversations: new Map(rooms.map((c) => [c.id, c])), archived: new Map() },
    rooms: [],
  };
  const view = (id: string) => (
    <ToastProvider>
      <JobLogView
        agentId={id}
        title="Questions"
        subtitle="Everything Status was asked."
        empty="Nobody has asked it anything yet."
      />
    </ToastProvider>
  );
  const out = render(view(agentId));
  return { ...out, showAgent: (id: string) => out.rerender(view(id)) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

describe("the job log view", () => {
  it("loads on open and every 15 s, and stops when it closes", async () => {
    const { client, asks } = pendingClient();
    const view = show("a-1", client);
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    expect(asks).toHaveLength(1);
    asks[0]!.answer([]);
    await flush();
    expect(screen.getByText("Nobody has asked it anything yet.")).toBeInTheDocument();

    await advance(JOB_LOG_POLL_MS - 1);
    expect(asks).toHaveLength(1);
    await advance(1);
    expect(asks).toHaveLength(2);
    asks[1]!.answer([entry("j1")]);
    await flush();
    expect(screen.getByText("Question j1")).toBeInTheDocument();

    // A failed poll keeps what is shown.
    await advance(JOB_LOG_POLL_MS);
    asks[2]!.fail();
    await flush();
    expect(screen.getByText("Question j1")).toBeInTheDocument();

    view.unmount();
    await advance(JOB_LOG_POLL_MS * 3);
    expect(asks).toHaveLength(3);
  });

  it("drops an answer for an agent no longer shown", async () => {
    const { client, asks } = pendingClient();
    const view = show("a-1", client);
    view.showAgent("a-2");
    expect(asks.map((a) => a.agentId)).toEqual(["a-1", "a-2"]);

    asks[1]!.answer([entry("mine", { question: "For the second agent" })]);
    asks[0]!.answer([entry("late", { question: "For the first agent" })]);
    await flush();
    expect(screen.getByText("For the second agent")).toBeInTheDocument();
    expect(screen.queryByText("For the first agent")).not.toBeInTheDocument();

    // Its poll asks for the agent shown now only.
    await advance(JOB_LOG_POLL_MS);
    expect(asks.slice(2).map((a) => a.agentId)).toEqual(["a-2"]);
  });

  it("opens one row at a time, on its note and its answer, drawn safely", async () => {
    const { client, asks } = pendingClient();
    show("a-1", client);
    asks[0]!.answer([
      entry("j1", {
        question: "How is the API going?",
        roomId: "r-launch",
        note: "From the 9:00 look.",
        answer: "**Mostly done.** [Plan](https://example.com/plan)<img src=x onerror=alert(1)>",
      }),
      entry("j2", {
        outcome: "skipped",
        askedBy: "m-gone",
        roomId: "c-chat",
        note: "It wasn't asked.",
        createdAt: ago(60 * 24 * 3),
      }),
      entry("j3", { outcome: "held_up", roomId: "d-1" }),
    ]);
    await flush();

    const row = (name: RegExp) => screen.getByRole("button", { name });
    expect(row(/How is the API going/)).toHaveTextContent("Tomás Berg · #launch · Today, 3:29 PM");
    expect(row(/Question j2/)).toHaveTextContent(
      "Someone who left · private chat · Mar 8Why didn't it reply? It wasn't asked.",
    );
    expect(row(/Question j2/)).toHaveTextContent("Stayed out");
    expect(row(/Question j3/)).toHaveTextContent("Tomás Berg · direct message");
    expect(row(/Question j3/)).toHaveTextContent("held up");

    fireEvent.click(row(/How is the API going/));
    expect(row(/How is the API going/)).toHaveAttribute("aria-expanded", "true");
    const body = document.getElementById(
      row(/How is the API going/).getAttribute("aria-controls")!,
    )!;
    expect(within(body).getByText("From the 9:00 look.")).toBeInTheDocument();
    expect(within(body).getByText("Mostly done.").tagName).toBe("STRONG");
    expect(within(body).getByRole("link", { name: "Plan" })).toBeInTheDocument();
    expect(body.querySelector("[onerror]")).toBeNull();

    fireEvent.click(row(/Question j3/));
    expect(row(/How is the API going/)).toHaveAttribute("aria-expanded", "false");
    expect(screen.getByText("No answer yet.")).toBeInTheDocument();
    fireEvent.click(row(/Question j3/));
    expect(screen.queryByText("No answer yet.")).not.toBeInTheDocument();
  });

  it("offers older entries after a full page, until a short one", async () => {
    const { client, asks } = pendingClient();
    show("a-1", client);
    const page = Array.from({ length: 50 }, (_, i) => entry(`a${i}`, { createdAt: ago(i) }));
    asks[0]!.answer(page);
    await flush();

    fireEvent.click(screen.getByRole("button", { name: "Older" }));
    expect(asks[1]!.before).toBe(ago(49));
    asks[1]!.answer([entry("b0", { createdAt: ago(50), question: "The oldest" })]);
    await flush();
    expect(screen.getAllByRole("listitem")).toHaveLength(51);
    expect(screen.getAllByRole("listitem").at(-1)).toHaveTextContent("The oldest");
    expect(screen.queryByRole("button", { name: "Older" })).not.toBeInTheDocument();

    // The next poll keeps the older page it doesn't hold.
    await advance(JOB_LOG_POLL_MS);
    asks[2]!.answer(page);
    await flush();
    expect(screen.getAllByRole("listitem")).toHaveLength(51);
    expect(screen.queryByRole("button", { name: "Older" })).not.toBeInTheDocument();
  });
});

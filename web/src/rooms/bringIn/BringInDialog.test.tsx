import { act, fireEvent, screen } from "@testing-library/react";
import { conversation } from "../../lib/live/testing";
import type { Conversation } from "../../lib/live";
import { asked, renderDms } from "../dm/testing";
import { BringInDialog } from "./BringInDialog";

const room = conversation({
  id: "r-1",
  name: "launch",
  private: true,
  memberIds: ["m-me", "m-rina"],
});
const dm = conversation({ id: "d-1", kind: "dm", memberIds: ["m-me", "m-rina", "m-tomas"] });

async function mount(c: Conversation, brief: string | undefined, routes = {}) {
  const closes: (boolean | undefined)[] = [];
  const mounted = await renderDms(
    <BringInDialog conversation={c} brief={brief} onClose={(posted) => closes.push(posted)} />,
    { conversations: [c], routes },
  );
  return { ...mounted, closes };
}

const briefField = () => screen.getByRole("textbox", { name: /^Brief for / });

describe("bring in an agent", () => {
  it("starts on the agent the message asked for, with the brief trimmed, and posts it", async () => {
    const { fetch, closes } = await mount(room, "@NOVA  price a nightly backup", {
      "POST /api/rooms/r-1/agents": { json: { ...room, agents: [{ memberId: "a-nova" }] } },
    });
    expect(screen.getByText("to #launch, a private room")).toBeVisible();
    expect(screen.getByRole("radio", { name: /Nova/ })).toHaveAttribute("aria-checked", "true");
    expect(briefField()).toHaveValue("price a nightly backup");
    expect(
      screen.getByText("Posted as your message, so everyone in #launch sees the ask. Optional."),
    ).toBeVisible();
    // Another's agent: where it runs and who approves.
    expect(screen.getByText("No computer, Rina approves")).toBeVisible();
    expect(screen.getByText("Everything said after Nova joins")).toBeVisible();

    fireEvent.keyDown(briefField(), { key: "Enter", ctrlKey: true });
    await act(async () => {});
    expect(asked(fetch)).toEqual([
      {
        call: "POST /api/rooms/r-1/agents",
        body: { agentId: "a-nova", scope: "recent", brief: "price a nightly backup" },
      },
    ]);
    // A brief was posted: the view renews its composer.
    expect(closes).toEqual([true]);
  });

  it("follows the chosen agent until the brief is edited, and sends no empty brief", async () => {
    const { fetch, closes } = await mount(dm, "@scout", {
      "POST /api/dms/d-1/agents": { json: dm },
    });
    expect(screen.getByText("to your conversation with Rina and Tomás")).toBeVisible();
    expect(screen.getByText("Runs on your MacBook Pro")).toBeVisible();
    expect(briefField()).toHaveValue("");
    fireEvent.click(screen.getByRole("radio", { name: /Nova/ }));
    expect(briefField()).toHaveValue("@scout");
    fireEvent.click(screen.getByRole("radio", { name: /Everything · 0/ }));
    // Edited, the brief stays as typed; blank, none is sent.
    fireEvent.change(briefField(), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("radio", { name: /Scout/ }));
    expect(briefField()).toHaveValue("   ");
    fireEvent.click(screen.getByRole("button", { name: "Bring in Scout" }));
    await act(async () => {});
    expect(asked(fetch)).toEqual([
      { call: "POST /api/dms/d-1/agents", body: { agentId: "a-scout", scope: "all" } },
    ]);
    expect(closes).toEqual([false]);
  });

  it("stays open when the server refuses, and says why", async () => {
    const { closes } = await mount(room, undefined, {
      "POST /api/rooms/r-1/agents": { status: 403, json: { error: "Nova is paused." } },
    });
    fireEvent.click(screen.getByRole("button", { name: /^Bring in / }));
    await act(async () => {});
    expect(screen.getByRole("alert")).toHaveTextContent("Nova is paused.");
    expect(closes).toEqual([]);
    expect(screen.getByRole("button", { name: /^Bring in / })).toBeEnabled();
  });

  it("says so when there is nobody to bring in", async () => {
    await mount({ ...room, agents: [{ memberId: "a-nova" }, { memberId: "a-scout" }] }, undefined);
    expect(
      screen.getByText(
        "No agents you can bring in yet. Agents shared with you, and your own, appear here.",
      ),
    ).toBeVisible();
    expect(screen.getByRole("button", { name: "Open Agents" })).toBeVisible();
  });
});

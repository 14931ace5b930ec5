import { fireEvent, render, screen, within } from "@testing-library/react";
import { member } from "../lib/live/testing";
import { ParticipantsPopover, WatchingFaces, filterParticipants } from "./Participants";

const ada = member({ id: "m-me", displayName: "Ada Quist", handle: "ada", role: "owner" });
const nelka = member({ id: "m-n", displayName: "Nelka Brandt", handle: "nelka" });
const sage = member({ id: "a-s", displayName: "Sage", handle: "sage-bot", kind: "agent" });
const groups = { people: [ada, nelka], agents: [sage] };

describe("participants search", () => {
  it.each([
    ["", ["m-me", "m-n", "a-s"]],
    ["nel", ["m-n"]],
    ["@NELKA", ["m-n"]],
    ["@", ["m-me", "m-n", "a-s"]],
    ["bot", ["a-s"]],
    ["zed", []],
  ])("for %j finds %j", (query, ids) => {
    const found = filterParticipants(groups, query);
    expect([...found.people, ...found.agents].map((m) => m.id)).toEqual(ids);
  });
});

describe("the participants pop-over", () => {
  const open = (props: Partial<Parameters<typeof ParticipantsPopover>[0]> = {}) => {
    render(
      <ParticipantsPopover
        participants={groups}
        roomName="design"
        meId="m-me"
        agentOnline={(id) => id === "a-s"}
        {...props}
      />,
    );
    const trigger = screen.getByRole("button", { name: "View participants · 2 people, 1 agent" });
    fireEvent.click(trigger);
    return trigger;
  };

  it("lists people and agents in groups, with the user, badges and the computer line", () => {
    open();
    const panel = screen.getByRole("dialog", { name: "In #design" });
    const people = within(panel).getByRole("region", { name: "People" });
    expect(people).toHaveTextContent("Ada Quist · you@adaowner");
    const agents = within(panel).getByRole("region", { name: "Agents" });
    expect(agents).toHaveTextContent("Sage@sage-bot · Computer onlineAgent");
  });

  it.each([
    ["zed", "No participants match “zed”."],
    ["  ", null],
  ])("for %j shows the empty text %j", (query, text) => {
    open();
    fireEvent.change(screen.getByRole("searchbox", { name: "Find a person or agent" }), {
      target: { value: query },
    });
    if (text) expect(screen.getByText(text)).toBeInTheDocument();
    else expect(screen.getByText("Nelka Brandt")).toBeInTheDocument();
  });

  it("says so when nobody takes part, and the trigger reads Participants", () => {
    render(
      <ParticipantsPopover
        participants={{ people: [], agents: [] }}
        meId="m-me"
        agentOnline={() => false}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "View participants · 0 people" }));
    expect(screen.getByRole("dialog", { name: "In this conversation" })).toHaveTextContent(
      "No participants to show.",
    );
    expect(screen.getByRole("button", { name: /View participants/ })).toHaveTextContent(
      "Participants",
    );
  });

  it("shows five faces and +{n} beyond", () => {
    const many = Array.from({ length: 8 }, (_, i) => member({ id: `m-${i}` }));
    const { container } = render(
      <ParticipantsPopover
        participants={{ people: many, agents: [] }}
        meId="m-0"
        agentOnline={() => false}
      />,
    );
    expect(container.querySelectorAll(".pm-participants__faces > *")).toHaveLength(5);
    expect(screen.getByText("+3")).toBeInTheDocument();
  });

  it("closes on Escape and on a click outside, giving focus back to the trigger", () => {
    const trigger = open();
    fireEvent.keyDown(screen.getByRole("searchbox"), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(trigger).toHaveFocus();
    fireEvent.click(trigger);
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(trigger).toHaveFocus();
  });

  it("offers the footer buttons the host gives, without Invite people when archived", () => {
    const onInvite = vi.fn();
    const onRoomDetails = vi.fn();
    open({ onInvite, onRoomDetails, archived: true });
    expect(screen.queryByRole("button", { name: "Invite people" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Room details" }));
    expect(onRoomDetails).toHaveBeenCalled();
  });

  it("opens an agent's page when the host allows", () => {
    const onOpenAgent = vi.fn();
    open({ onOpenAgent });
    fireEvent.click(screen.getByRole("button", { name: /Sage/ }));
    expect(onOpenAgent).toHaveBeenCalledWith("a-s");
  });
});

describe("the watching face row", () => {
  it("groups the watchers under their names", () => {
    const { container } = render(
      <WatchingFaces participants={{ people: [], agents: [sage] }} observers={[ada, nelka]} />,
    );
    expect(container.querySelector('[title="Watching: Ada Quist, Nelka Brandt"]')).not.toBeNull();
  });
});

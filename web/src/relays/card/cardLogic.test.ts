// @vitest-environment node
import { describe, expect, it } from "vitest";
import { makeRelay } from "../testing";
import type { RelayActivity, RelayPermission } from "../types";
import {
  LAST_PERMISSION_TEXT,
  actionsSavable,
  activityLine,
  canAddAction,
  cleanActionId,
  cleanCommandName,
  commandsSavable,
  deleteConfirmation,
  keepUnsaid,
  eventOffers,
  eventsToSave,
  newAsks,
  newAsksText,
  permissionOffers,
  roomsOffered,
  sharingText,
  toggleEvent,
  togglePermission,
} from "./cardLogic";

const ME = { memberId: "m-me", owner: false };
const OWNER = { memberId: "m-owner", owner: true };

describe("message actions", () => {
  const ok = { id: "file-issue", label: "File an issue" };
  it.each([
    ["a new well-formed entry", [ok], [], true],
    ["nothing changed", [ok], [ok], false],
    ["an empty label", [{ id: "x", label: "  " }], [], false],
    ["an empty id", [{ id: "", label: "File" }], [], false],
    ["a space in the id", [{ id: "file issue", label: "File" }], [], false],
    ["every allowed id character", [{ id: "Aa0_.:-", label: "File" }], [], true],
    ["a label of 41 characters", [{ id: "x", label: "L".repeat(41) }], [], false],
    ["an id of 65 characters", [{ id: "i".repeat(65), label: "File" }], [], false],
    [
      "six entries",
      Array.from({ length: 6 }, (_, i) => ({ id: `a${i}`, label: `A${i}` })),
      [],
      false,
    ],
    ["a removed entry", [], [ok], true],
  ])("%s: savable is %s", (_name, draft, saved, savable) => {
    expect(actionsSavable(draft, saved)).toBe(savable);
  });

  it("offers no sixth entry", () => {
    expect(canAddAction(new Array(4))).toBe(true);
    expect(canAddAction(new Array(5))).toBe(false);
  });

  it("keeps only the characters an id may hold as it is typed", () => {
    expect(cleanActionId("file issue/ü:v2.x-1_Z")).toBe("fileissue:v2.x-1_Z");
    expect(cleanActionId("x".repeat(70))).toHaveLength(64);
  });
});

describe("commands", () => {
  const deploy = { name: "deploy", usage: "[branch]", description: "Deploys it" };
  it.each([
    ["a new command", [deploy], [], true],
    ["nothing changed", [deploy], [deploy], false],
    ["a changed usage", [{ ...deploy, usage: "[env]" }], [deploy], true],
    ["an empty name", [{ ...deploy, name: "" }], [], false],
    ["an upper-case name", [{ ...deploy, name: "Deploy" }], [], false],
    ["a removed command", [], [deploy], true],
  ])("%s: savable is %s", (_name, draft, saved, savable) => {
    expect(commandsSavable(draft, saved)).toBe(savable);
  });

  it("lower-cases names and drops other characters as they are typed", () => {
    expect(cleanCommandName("/Deploy Staging_2!")).toBe("deploystaging2");
    expect(cleanCommandName("roll-back")).toBe("roll-back");
  });
});

describe("permissions", () => {
  it("offers an own relay every permission, message actions only with the feature", () => {
    const relay = makeRelay({ permissions: ["post"] });
    expect(permissionOffers(relay, true)).toEqual([
      "post",
      "read",
      "react",
      "commands",
      "people",
      "message-actions",
    ]);
    expect(permissionOffers(relay, false)).not.toContain("message-actions");
  });

  it("offers an installed relay only what it has and asks for, in order", () => {
    const relay = makeRelay({
      permissions: ["react", "post"],
      source: { workspaceName: "Birch Studio", wants: ["message-actions", "read"] },
    });
    expect(permissionOffers(relay, true)).toEqual(["post", "read", "react", "message-actions"]);
    expect(permissionOffers(relay, false)).toEqual(["post", "read", "react"]);
  });

  it("refuses to take the last one away", () => {
    expect(togglePermission(["post"], "post", false)).toEqual({ refused: LAST_PERMISSION_TEXT });
    expect(togglePermission(["post", "read"], "post", false)).toEqual({ permissions: ["read"] });
    expect(togglePermission(["read"], "post", true)).toEqual({ permissions: ["post", "read"] });
  });

  it("words an installed relay's new asks, with the note on message actions", () => {
    const relay = makeRelay({
      name: "Deploys",
      permissions: ["post"],
      source: { workspaceName: "Birch Studio", wants: ["message-actions", "post", "read"] },
    });
    const asks = newAsks(relay);
    expect(asks).toEqual(["read", "message-actions"]);
    expect(newAsksText(relay, asks)).toBe(
      "Deploys now also asks to: read, message actions. With message actions, a message someone picks from its menu entries is sent to Birch Studio's relay, even without Read.",
    );
    expect(newAsksText(relay, ["react"])).toBe("Deploys now also asks to: react.");
  });
});

describe("answers that leave message actions out", () => {
  it("keep the permission and the ask the card knew, in order", () => {
    const before = makeRelay({
      permissions: ["post", "message-actions"],
      source: { workspaceName: "Birch Studio", wants: ["message-actions"] },
    });
    const answer = makeRelay({
      permissions: ["post", "people"],
      source: { workspaceName: "Birch Studio", wants: [] },
      rooms: [{ id: "r-eng", name: "eng" }],
    });
    const kept = keepUnsaid(before, answer);
    expect(kept.permissions).toEqual(["post", "people", "message-actions"]);
    expect(kept.source?.wants).toEqual(["message-actions"]);
    expect(kept.rooms).toEqual(answer.rooms);
  });

  it("add nothing the card didn't know", () => {
    const answer = makeRelay({ permissions: ["post"] });
    expect(keepUnsaid(makeRelay({ permissions: ["read"] }), answer)).toEqual(answer);
  });
});

describe("webhook events", () => {
  it("keeps the table's order, with the direct-message kinds only with relay-dms", () => {
    expect(eventOffers(["post", "read"], true).map((o) => o.id)).toEqual([
      "dm",
      "mention",
      "reply",
      "message",
      "reaction",
    ]);
    expect(eventOffers(["post", "read"], false).map((o) => o.id)).toEqual([
      "mention",
      "message",
      "reaction",
    ]);
    expect(toggleEvent(["reaction", "mention"], "dm", true)).toEqual(["dm", "mention", "reaction"]);
  });

  it.each<[RelayPermission[], string, string | null]>([
    [["post"], "message", "Needs the Read permission"],
    [["read"], "dm", "Needs the Post permission"],
    [["read"], "message", null],
    [["react"], "mention", null],
  ])("with %j, %s is disabled: %s", (permissions, id, disabled) => {
    expect(eventOffers(permissions, true).find((o) => o.id === id)?.disabled).toBe(disabled);
  });

  it("saves only the kinds whose permission is there", () => {
    expect(eventsToSave(["dm", "mention", "message"], ["post"], true)).toEqual(["dm", "mention"]);
    expect(eventsToSave(["dm", "mention"], ["post", "read"], false)).toEqual(["mention"]);
  });
});

describe("rooms offered", () => {
  const rooms = [
    { id: "r-eng", name: "eng", joined: true },
    { id: "r-ops", name: "ops", joined: false },
    { id: "r-gen", name: "general", joined: true },
  ];
  const relay = (createdBy: string) =>
    makeRelay({ createdBy, rooms: [{ id: "r-gen", name: "general" }] });
  it.each([
    ["a member's own relay", relay(ME.memberId), ME, ["r-eng"]],
    ["an owner's own relay", relay(OWNER.memberId), OWNER, ["r-eng"]],
    ["an owner looking at someone else's", relay(ME.memberId), OWNER, ["r-eng", "r-ops"]],
    [
      "an owner looking at an installed one",
      { ...relay(OWNER.memberId), source: { workspaceName: "Birch Studio", wants: [] } },
      OWNER,
      ["r-eng", "r-ops"],
    ],
    [
      "a member looking at an installed one",
      { ...relay(OWNER.memberId), source: { workspaceName: "Birch Studio", wants: [] } },
      ME,
      ["r-eng"],
    ],
  ])("%s", (_name, r, viewer, ids) => {
    expect(roomsOffered(r, rooms, viewer).map((x) => x.id)).toEqual(ids);
  });
});

describe("activity", () => {
  const names: Record<string, string> = { "r-eng": "eng" };
  const roomName = (id: string) => names[id];
  type Entry = Pick<RelayActivity, "action" | "detail" | "roomId" | "via">;
  it.each<[Entry, string, string | null]>([
    [
      { action: "event", detail: "mention", roomId: "r-eng", via: "server" },
      "Heard a mention in #eng · Pellmora",
      null,
    ],
    [
      { action: "command", detail: "/deploy main", roomId: "r-eng", via: "webhook" },
      "Answered /deploy main in #eng · webhook",
      null,
    ],
    [
      { action: "post", detail: "Deploy finished", roomId: "r-eng", via: "token" },
      "Posted in #eng · relay API",
      "Deploy finished",
    ],
    [
      { action: "refused", detail: "Not in #ops", roomId: null, via: "token" },
      "Refused · relay API",
      "Not in #ops",
    ],
    [
      { action: "action", detail: "", roomId: "r-gone", via: "server" },
      "Handled a click · Pellmora",
      null,
    ],
  ])("%j", (entry, text, detail) => {
    const line = activityLine(entry, roomName);
    expect(line.text).toBe(text);
    expect(line.detail).toBe(detail);
    expect(line.refused).toBe(entry.action === "refused");
  });
});

describe("texts", () => {
  it.each([
    [{ distributable: false, installs: 0 }, "Only this workspace has it.", "Delete relay"],
    [
      { distributable: true, installs: 0 },
      "Shared, not installed anywhere else yet.",
      "Delete relay",
    ],
    [
      { distributable: true, installs: 1 },
      "Shared: installed in 1 other workspace.",
      "Delete, here and in 1 other workspace",
    ],
    [
      { distributable: false, installs: 3 },
      "Not shared any more: still installed in 3 other workspaces.",
      "Delete, here and in 3 other workspaces",
    ],
  ])("%j", (relay, sharing, confirm) => {
    expect(sharingText(relay)).toBe(sharing);
    expect(deleteConfirmation(relay)).toBe(confirm);
  });
});

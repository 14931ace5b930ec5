import { render, screen } from "@testing-library/react";
import { setStorageForTests } from "../../lib/prefs/storage";
import { Avatar, BotAvatar } from "./Avatar";
import { AgentDirectoryProvider, choosePortraitPicture } from "./AgentPortrait";
import { avatarColor, avatarHash, fnv1a, initialsOf, spriteFace } from "./hashes";
import {
  ensurePortraitChoice,
  parsePortraitChoice,
  portraitScope,
  readPortraitChoice,
  resetPortraitMemoryForTests,
  writePortraitChoice,
} from "./portraitChoice";

describe("avatar colour", () => {
  it.each([
    ["?", 177636, "ochre"],
    ["a", 177670, "olive"],
    ["rina", 2090688495, "stone"],
    ["Rina Solberg", 561049501, "plum"],
    ["arlo.fenwick", -1850267704, "clay"],
    ["😀 Smile", -815560804, "ochre"],
    ["a".repeat(40), -424378707, "slate"],
    ["zzzzzzzz", -405948203, "slate"],
    ["Ωmega", 1249390824, "clay"],
  ])("%s hashes to %i (%s)", (text, hash, color) => {
    expect(avatarHash(text)).toBe(hash);
    expect(avatarColor(text)).toBe(color);
  });

  it("hashes the handle before the name, and '?' when both are empty", () => {
    expect(avatarColor("rina", "Someone Else")).toBe("stone");
    expect(avatarColor(null, "Rina Solberg")).toBe("plum");
    expect(avatarColor("", "")).toBe(avatarColor("?"));
    expect(avatarColor(undefined, undefined)).toBe("ochre");
  });

  it("uses only the first UTF-16 unit of a character outside the basic plane", () => {
    expect(avatarHash("😀")).toBe(((5381 * 33 + 0xd83d) | 0) >>> 0);
  });
});

describe("sprite face", () => {
  it.each([
    ["agent-1", 3813959584, 0],
    ["red-panda", 2124734537, 1],
    ["", 2166136261, 1],
    ["😀", 105948959, 3],
    ["snow-leopard", 3539552378, 2],
    ["m_42", 2237844899, 3],
  ])("%s hashes to %i, face %i", (text, hash, face) => {
    expect(fnv1a(text)).toBe(hash);
    expect(spriteFace(text)).toBe(face);
  });
});

describe("initials", () => {
  it.each([
    ["Rina Solberg", "RS"],
    ["rina van der berg", "RV"],
    ["  single ", "S"],
    ["😀 Smile", "😀S"],
    ["", ""],
  ])("%s → %s", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});

describe("avatars", () => {
  it("announces agents and bots, and draws people's initials on their colour", () => {
    render(
      <>
        <Avatar name="Rina Solberg" handle="rina" size={40} />
        <Avatar name="Scout" kind="agent" memberId="m1" />
        <BotAvatar name="CI" kind="github" />
        <BotAvatar name="Deploys" />
      </>,
    );
    const person = screen.getByRole("img", { name: "Rina Solberg" });
    expect(person).toHaveTextContent("RS");
    expect(person.style.background).toBe("var(--avatar-stone)");
    expect(person.style.fontSize).toBe("15.2px");
    expect(screen.getByRole("img", { name: "Scout, agent" })).toHaveClass("pm-avatar--agent");
    expect(screen.getByRole("img", { name: "CI, bot" })).toHaveClass("pm-avatar--feed");
    expect(screen.getByRole("img", { name: "Deploys, bot" })).toHaveTextContent("D");
  });
});

describe("portrait choices", () => {
  const scope = portraitScope("https://team.example.com//", "w1");

  beforeEach(() => {
    localStorage.clear();
    setStorageForTests(null);
    resetPortraitMemoryForTests();
  });

  it("keys choices by server and workspace", () => {
    writePortraitChoice(scope, "a1", { portraitId: "lynx", pending: true, explicit: true });
    expect(
      localStorage.getItem('pellmora:agent-avatar:v1:["https://team.example.com","w1"]:a1'),
    ).toBe('{"portraitId":"lynx","pending":true,"explicit":true}');
    expect(readPortraitChoice(scope, "a1")).toEqual({
      portraitId: "lynx",
      pending: true,
      explicit: true,
    });
  });

  it.each([
    ["an unknown id", '{"portraitId":"unicorn","pending":true}', null],
    ["broken JSON", "not json", null],
    [
      "a photo that is not a picture",
      '{"portraitId":"seal","customPhoto":"javascript:alert(1)"}',
      { portraitId: "seal", pending: false, explicit: false },
    ],
    [
      "a PNG photo",
      '{"portraitId":"seal","explicit":true,"customPhoto":"data:image/png;base64,iVBORw0KGgo="}',
      {
        portraitId: "seal",
        pending: false,
        explicit: true,
        customPhoto: "data:image/png;base64,iVBORw0KGgo=",
      },
    ],
    [
      "a photo over 2,000,000 characters",
      `{"portraitId":"seal","customPhoto":"data:image/png;base64,${"A".repeat(2_000_000)}"}`,
      { portraitId: "seal", pending: false, explicit: false },
    ],
  ])("reads %s", (_case, text, expected) => {
    expect(parsePortraitChoice(text)).toEqual(expected);
  });

  it("replaces an unknown stored id with a random pending portrait", () => {
    localStorage.setItem(
      'pellmora:agent-avatar:v1:["https://team.example.com","w1"]:a2',
      '{"portraitId":"unicorn"}',
    );
    expect(ensurePortraitChoice(scope, "a2", () => 0.35)).toEqual({
      portraitId: "raven",
      pending: true,
      explicit: false,
    });
    expect(readPortraitChoice(scope, "a2")?.portraitId).toBe("raven");
  });

  it("keeps choices in memory when storage refuses", () => {
    setStorageForTests({
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => {},
    });
    writePortraitChoice(scope, "a3", { portraitId: "deer", pending: false, explicit: true });
    expect(readPortraitChoice(scope, "a3")?.portraitId).toBe("deer");
  });

  const none = new Set<string>();
  it.each([
    [
      "custom photo first",
      { id: "a", photoUrl: "/p.png" },
      {
        portraitId: "seal",
        pending: true,
        explicit: true,
        customPhoto: "data:image/png;base64,AA==",
      },
      none,
      "data:image/png;base64,AA==",
    ],
    [
      "pending explicit choice beats the server photo",
      { id: "a", photoUrl: "/p.png" },
      { portraitId: "seal", pending: true, explicit: true },
      none,
      "/portraits/seal.png",
    ],
    [
      "server photo otherwise",
      { id: "a", photoUrl: "/p.png", portraitId: "deer" },
      { portraitId: "seal", pending: false, explicit: true },
      none,
      "/p.png",
    ],
    [
      "server portrait when the photo failed",
      { id: "a", photoUrl: "/p.png", portraitId: "deer" },
      null,
      new Set(["/p.png"]),
      "/portraits/deer.png",
    ],
    [
      "unknown server portrait falls to the choice",
      { id: "a", portraitId: "unicorn" },
      { portraitId: "hare", pending: true, explicit: false },
      none,
      "/portraits/hare.png",
    ],
    ["nothing left: the sprite", { id: "a", photoUrl: "/p.png" }, null, new Set(["/p.png"]), null],
    [
      "failed pending explicit choice: the sprite",
      { id: "a", photoUrl: "/p.png" },
      { portraitId: "seal", pending: true, explicit: true },
      new Set(["/portraits/seal.png"]),
      null,
    ],
  ] as const)("%s", (_name, info, choice, failed, expected) => {
    expect(choosePortraitPicture(info, choice, failed)).toBe(expected);
  });

  it("shows the stored choice of a directory agent", () => {
    writePortraitChoice(scope, "a9", { portraitId: "hedgehog", pending: true, explicit: true });
    const { container } = render(
      <AgentDirectoryProvider
        value={{ scope, find: (x) => (x === "scout" ? { id: "a9" } : undefined) }}
      >
        <Avatar name="Scout" handle="scout" kind="agent" />
      </AgentDirectoryProvider>,
    );
    expect(container.querySelector("img")?.getAttribute("src")).toBe("/portraits/hedgehog.png");
  });
});

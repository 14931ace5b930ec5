// @vitest-environment node
import {
  addressesToSend,
  cleanCode,
  handleFromName,
  inviteLink,
  isInviteAddress,
  listAddresses,
  nameFromAddress,
  previewPeople,
  sendButtonText,
  showCode,
  splitAddresses,
  tileLetters,
} from "./text";

describe("one field of addresses", () => {
  it.each([
    ["a@x.io, b@y.io;c@z.io", ["a@x.io", "b@y.io", "c@z.io"]],
    ["  a@x.io\n\tb@y.io  ", ["a@x.io", "b@y.io"]],
    ["a@x.io,,; ;b@y.io,", ["a@x.io", "b@y.io"]],
    ["A@x.io a@X.io a@x.io", ["A@x.io"]],
    ["not-an-address", ["not-an-address"]],
    [" ,; ", []],
  ])("splits %j", (typed, expected) => {
    expect(splitAddresses(typed)).toEqual(expected);
  });
});

describe("invite links", () => {
  it.each([
    ["AB3D-X9KQ", "https://team.example.com/join/AB3D-X9KQ"],
    ["a b/c?d#e", "https://team.example.com/join/a%20b%2Fc%3Fd%23e"],
    ["ü&=%", "https://team.example.com/join/%C3%BC%26%3D%25"],
  ])("keeps the code %j one path part", (code, link) => {
    expect(inviteLink("https://team.example.com", code)).toBe(link);
  });
});

describe("invite codes", () => {
  it.each([
    ["ab3d-x9kq", "AB3DX9KQ", "AB3D-X9KQ"],
    ["ab3d x9-kq", "AB3DX9KQ", "AB3D-X9KQ"],
    ["  ab3d—x9kqzz ", "AB3DX9KQ", "AB3D-X9KQ"],
    ["abc", "ABC", "ABC"],
    ["abcd", "ABCD", "ABCD"],
    ["abcde", "ABCDE", "ABCD-E"],
    ["ä!@#", "", ""],
    ["straße1ﬁ", "STRAE1", "STRA-E1"],
  ])("%j keeps %s, shown as %s", (typed, code, shown) => {
    expect(cleanCode(typed)).toBe(code);
    expect(showCode(cleanCode(typed))).toBe(shown);
  });

  it("reads its own shown form back unchanged, so editing the field keeps the code", () => {
    expect(cleanCode(showCode("AB3DX9KQ"))).toBe("AB3DX9KQ");
  });
});

describe("invite addresses", () => {
  it.each([
    ["ada@example.com", true],
    ["  ada@example.com  ", true],
    ["a@b.c", true],
    ["ada@example", false],
    ["@example.com", false],
    ["ada@.", false],
    ["ada.example.com", false],
    ["", false],
  ])("%j valid: %s", (address, valid) => {
    expect(isInviteAddress(address)).toBe(valid);
  });

  it("sends valid addresses once each, lower-cased, skipping those already sent", () => {
    expect(
      addressesToSend(
        [" Ada@Example.com", "", "nope", "ada@example.com", "bo@example.com", "cy@example.com"],
        ["bo@example.com"],
      ),
    ).toEqual(["ada@example.com", "cy@example.com"]);
  });

  it.each([
    [0, "Send invites"],
    [1, "Send 1 invite"],
    [3, "Send 3 invites"],
  ])("%i to send reads %j", (n, label) => {
    expect(sendButtonText(n)).toBe(label);
  });

  it("lists addresses in a sentence", () => {
    expect(listAddresses(["a@x.io"])).toBe("a@x.io");
    expect(listAddresses(["a@x.io", "b@x.io", "c@x.io"])).toBe("a@x.io, b@x.io and c@x.io");
  });
});

describe("preview names", () => {
  it.each([
    ["Hollin Works", "HW"],
    ["  acme  ", "A"],
    ["one two three", "OT"],
    ["élan vital", "ÉV"],
    ["   ", "?"],
  ])("tile of %j is %s", (name, tile) => {
    expect(tileLetters(name)).toBe(tile);
  });

  it.each([
    ["Scout", "scout"],
    ["Dr Who 2", "dr-who-2"],
    ["Ünï", "-n-"],
  ])("handle of %j is %s", (name, handle) => {
    expect(handleFromName(name)).toBe(handle);
  });

  it("names people by the local part of their address, with a capital", () => {
    expect(nameFromAddress("ada.q@example.com")).toBe("Ada.q");
  });

  it("lists the user, the workspace's people, invited and typed addresses, five at most", () => {
    expect(
      previewPeople({
        people: [{ name: "Tomás" }],
        invited: ["ada@x.io"],
        typed: ["bo@x.io", "not an address", "ADA@x.io", "cy@x.io", "di@x.io"],
      }),
    ).toEqual(["You", "Tomás", "Ada", "Bo", "Cy"]);
  });
});

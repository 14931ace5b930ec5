// @vitest-environment node
import { activityVerb, actorLabel, dayChoices, revokedToast } from "./activity";

describe("public-link settings texts", () => {
  it.each([
    ["file_deleted", "deleted"],
    ["version_purged", "purged a version of"],
    ["link_regenerated", "gave a new address to the public link to"],
    ["version_added", null],
  ])("%s → %s", (kind, verb) => {
    expect(activityVerb(kind)).toBe(verb);
  });

  it("names the actor as You, a first name, or Someone", () => {
    const first = (id: string) => (id === "ana" ? "Ana" : null);
    expect(actorLabel("me", "me", first)).toBe("You");
    expect(actorLabel("ana", "me", first)).toBe("Ana");
    expect(actorLabel("gone", "me", first)).toBe("Someone");
    expect(actorLabel(null, "me", first)).toBe("Someone");
  });

  it("offers the usual days, with another current value in its place", () => {
    expect(dayChoices(7)).toEqual([1, 7, 14, 30, 90]);
    expect(dayChoices(60)).toEqual([1, 7, 14, 30, 60, 90]);
    expect(dayChoices(365)).toEqual([1, 7, 14, 30, 90, 365]);
  });

  it("counts revoked links", () => {
    expect(revokedToast(1)).toBe("Revoked 1 link");
    expect(revokedToast(4)).toBe("Revoked 4 links");
  });
});

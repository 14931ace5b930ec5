// @vitest-environment node
import type { Relay } from "..";
import { GITHUB_RELAY_ABOUT, NO_DESCRIPTION, relayPopoverTexts } from "./texts";

const services = [
  {
    name: "linear",
    label: "Linear",
    relay: "Posts issue changes in the rooms that follow a team.",
  },
  { name: "sentry", label: "Sentry" },
];
const names: Record<string, string> = { "m-rina": "Rina Solberg" };
const texts = (relay: Partial<Relay>) =>
  relayPopoverTexts({ id: "rl-1", name: "CI", ...relay }, "m-me", (id) => names[id], services);

describe("what a relay's pop-over says", () => {
  it.each<[string, Partial<Relay>, string, string]>([
    [
      "your own relay",
      { kind: "custom", description: "Builds main", createdBy: "m-me" },
      "Builds main",
      "You made it.",
    ],
    [
      "someone else's",
      { kind: "custom", description: "Builds main", createdBy: "m-rina" },
      "Builds main",
      "Made by Rina Solberg.",
    ],
    [
      "a creator the workspace doesn't know",
      { kind: "custom", createdBy: "m-gone" },
      NO_DESCRIPTION,
      "",
    ],
    [
      "no description",
      { kind: "custom", description: "  ", createdBy: "m-me" },
      NO_DESCRIPTION,
      "You made it.",
    ],
    [
      "installed from another workspace",
      { kind: "custom", createdBy: "m-rina", fromWorkspace: "Birch Studio" },
      NO_DESCRIPTION,
      "Installed from Birch Studio.",
    ],
    [
      "the GitHub relay",
      { kind: "github", createdBy: "m-me" },
      GITHUB_RELAY_ABOUT,
      "The workspace's GitHub relay.",
    ],
    [
      "a feed relay with its service's text",
      { kind: "linear", createdBy: "m-rina" },
      services[0]!.relay!,
      "The workspace's Linear relay.",
    ],
    [
      "a feed relay whose service has no text",
      { kind: "sentry" },
      NO_DESCRIPTION,
      "The workspace's Sentry relay.",
    ],
    [
      "a description of its own wins over the kind's",
      { kind: "github", description: "Ours" },
      "Ours",
      "The workspace's GitHub relay.",
    ],
  ])("%s", (_name, relay, about, origin) => {
    expect(texts(relay)).toEqual({ about, origin });
  });
});

// @vitest-environment node
import { createCommands, parseChoices } from "./commands";
import { installFakeFetch } from "./testing";

it("sends the account's token and workspace, and keeps ids inside their path segment", async () => {
  const fetch = installFakeFetch({
    "DELETE /api/polls/p%2F..%2Fadmin/options/o%3F1": { json: { mine: ["o-2"] } },
  });
  try {
    const commands = createCommands("https://team.example.com", "tok", "w-1");
    expect(await commands.removePollOption("p/../admin", "o?1")).toEqual({ mine: ["o-2"] });
    expect(fetch.requests[0]!.headers).toMatchObject({
      authorization: "Bearer tok",
      "x-workspace-id": "w-1",
    });
  } finally {
    fetch.restore();
  }
});

it.each([
  [{ mine: ["o-1", 2, null, "o-3"] }, ["o-1", "o-3"]],
  [{ mine: "o-1" }, []],
  [{}, []],
  [null, []],
])("reads the viewer's choices from %j", (answer, mine) => {
  expect(parseChoices(answer)).toEqual({ mine });
});

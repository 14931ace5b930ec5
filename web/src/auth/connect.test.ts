// @vitest-environment node
import { ApiError } from "../lib/api/errors";
import { HTTPS_ONLY, checkTypedServer, probeFailureText } from "./connect";

const none = () => false;

it.each([
  ["localhost:8080", { ok: true, server: "http://localhost:8080" }],
  ["http://localhost:8080/app", { ok: false, error: HTTPS_ONLY }],
  ["team.example.com/", { ok: true, server: "https://team.example.com" }],
  ["http://team.example.com", { ok: false, error: HTTPS_ONLY }],
])("checks %j", (typed, result) => {
  expect(checkTypedServer(typed, none)).toEqual(result);
});

it("refuses a server that already has an account", () => {
  expect(checkTypedServer("team.example.com", (s) => s === "https://team.example.com")).toEqual({
    ok: false,
    error: "You're already signed in to team.example.com. Switch to it from the workspace menu.",
  });
});

it.each([
  [
    new ApiError("That address answered, but it isn't a Pellmora server.", 0),
    "team.example.com answered, but it isn't a Pellmora server. Check the address.",
  ],
  [
    new ApiError("Can't reach team.example.com. Check the address and your connection.", 0),
    "No Pellmora server answered at https://team.example.com. Check the address, or ask whoever runs your server if it's up.",
  ],
  [
    new ApiError("The server answered 502.", 502),
    "No Pellmora server answered at https://team.example.com. Check the address, or ask whoever runs your server if it's up.",
  ],
])("explains a failed probe: %s", (error, text) => {
  expect(probeFailureText("https://team.example.com", error)).toBe(text);
});

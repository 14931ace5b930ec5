// @vitest-environment node
import { ApiError } from "../../lib/api/errors";
import { mapAgentError } from "./errors";

describe("mapAgentError", () => {
  it.each([
    ["a 409", new ApiError("Taken.", 409), { handle: "Another member already uses that handle." }],
    [
      "a handle message",
      new ApiError("handle: lower-case letters, digits, - and _ only.", 400),
      { handle: "Use lower-case letters, digits, - and _ only." },
    ],
    ["a name message", new ApiError("name: required", 400), { name: "Give it a name." }],
    [
      "a computer message",
      new ApiError("That computer isn't yours.", 403),
      { computer: "That computer isn't yours." },
    ],
    [
      "any other error",
      new Error("Only its owner can change that."),
      { general: "Only its owner can change that." },
    ],
    ["an error without a message", new Error(""), { general: "Something went wrong." }],
    ["a thrown string", "boom", { general: "Something went wrong." }],
    ["nothing", undefined, { general: "Something went wrong." }],
  ])("maps %s", (_, error, errors) => {
    expect(mapAgentError(error)).toEqual(errors);
  });

  it("puts a taken handle under the handle whatever the message says", () => {
    expect(mapAgentError(new ApiError("name: computer", 409))).toEqual({
      handle: "Another member already uses that handle.",
    });
  });
});

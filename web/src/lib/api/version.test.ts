// @vitest-environment node
import { versionRelation } from "./version";

it.each([
  ["0.6.9", "0.6.9", { kind: "same" }],
  ["v0.6.9", " 0.6.9+build.7 ", { kind: "same" }],
  ["0.6.9", "0.6.10", { kind: "app-older", size: "patch", small: true }],
  ["0.6.9", "0.7.0", { kind: "app-older", size: "minor", small: false }],
  ["0.6.9", "1.0.0", { kind: "app-older", size: "major", small: false }],
  ["0.6.9", "0.6.8", { kind: "app-newer", size: "patch", small: true }],
  ["0.6.9", "0.5.12", { kind: "app-newer", size: "minor", small: false }],
  ["1.0.0-beta.2", "1.0.0", { kind: "app-older", size: "patch", small: true }],
  ["1.0.0", "1.0.0-beta.2", { kind: "app-newer", size: "patch", small: true }],
  ["1.0.0-beta.2", "1.0.0-beta.10", { kind: "app-older", size: "patch", small: true }],
  ["1.0.0-rc.1", "1.0.0-beta.10", { kind: "app-newer", size: "patch", small: true }],
  ["1.0.0-beta.2", "1.0.0-beta.2", { kind: "same" }],
  ["0.6.9", "", { kind: "unknown" }],
  ["0.6.9", "0.6", { kind: "unknown" }],
  ["0.6.9", "next", { kind: "unknown" }],
  ["0.6.9", "0.6.9-", { kind: "unknown" }],
])("versionRelation(%j, %j)", (app, server, expected) => {
  expect(versionRelation(app, server)).toMatchObject({ ...expected, app, server });
});

import type { Me } from "../lib/api/types";
import type { Account } from "../lib/accounts/store";
import { gateScreen, type GateInput } from "./gate";

const A = "https://a.example.com";
const account: Account = { server: A, token: "t", userId: "u", name: "N", email: "e" };
const fullMe: Me = {
  user: { id: "u", name: "N", email: "e" },
  workspace: { id: "w1", name: "W" },
  workspaces: [{ id: "w1", name: "W" }],
  member: { id: "m", kind: "human", displayName: "N" },
};
const base: GateInput = {
  addingServer: false,
  pendingServer: null,
  accounts: [account],
  active: { server: A, workspaceId: "w1" },
  account,
  me: fullMe,
  status: "ready",
  onboarding: null,
};

it.each<[string, Partial<GateInput>, string]>([
  ["adding a server", { addingServer: true }, "connect"],
  ["a pending server without an account", { pendingServer: "https://b.example.com" }, "sign-in"],
  ["a pending server that already has an account", { pendingServer: A }, "workspace"],
  [
    "adding with a server chosen",
    { addingServer: true, pendingServer: "https://b.example.com" },
    "sign-in",
  ],
  ["a failed load", { status: "error" }, "server-error"],
  ["a load under way", { status: "loading" }, "loading"],
  ["me without a user yet", { me: { ...fullMe, user: undefined } }, "loading"],
  ["onboarding open", { onboarding: { from: "start" } }, "onboarding"],
  ["no workspace", { me: { ...fullMe, workspace: null } }, "onboarding"],
  ["no member", { me: { ...fullMe, member: null } }, "onboarding"],
  ["everything there", {}, "workspace"],
  ["no account at all", { accounts: [], account: null, active: null, me: null }, "connect"],
])("%s shows %s", (_name, change, screen) => {
  expect(gateScreen({ ...base, ...change }).screen).toBe(screen);
});

it("offers a way back only when adding a server", () => {
  expect(gateScreen({ ...base, addingServer: true })).toEqual({
    screen: "connect",
    canGoBack: true,
  });
  expect(gateScreen({ ...base, accounts: [], account: null })).toEqual({
    screen: "connect",
    canGoBack: false,
  });
});

it("keys the workspace by server and workspace id", () => {
  expect(gateScreen(base)).toMatchObject({ key: `${A}|w1` });
  // Before the server's default workspace is recorded, me names it: the same key.
  expect(gateScreen({ ...base, active: { server: A, workspaceId: null } })).toMatchObject({
    key: `${A}|w1`,
  });
});

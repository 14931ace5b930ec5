import { act, render, screen, waitFor } from "@testing-library/react";
import userEventModule from "@testing-library/user-event";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import type { Me } from "../lib/api/types";
import { memoryStore } from "../lib/accounts/storage";
import { createAccountsStore, type AccountsStore } from "../lib/accounts/store";
import { App } from "./App";
import { ErrorBoundary } from "./ErrorBoundary";

// No pauses between keys: these tests drive whole screens and must not depend on timer speed.
const userEvent = userEventModule.setup({ delay: null });
vi.setConfig({ testTimeout: 15_000 });

const A = "https://a.example.com";
let fake: FakeFetch;
let store: AccountsStore;

const me: Me = {
  user: { id: "u1", name: "Mira", email: "mira@example.com" },
  workspace: { id: "w1", name: "Atlas" },
  workspaces: [{ id: "w1", name: "Atlas" }],
  member: { id: "m1", kind: "human", displayName: "Mira", role: "owner" },
};

function mount() {
  return render(<App store={store} storage={memoryStore()} />);
}

beforeEach(() => {
  fake = installFakeFetch({ "GET /api/workspaces": { json: [] } });
  store = createAccountsStore(memoryStore());
});
afterEach(() => fake.restore());

describe("connect screen", () => {
  it("checks the address with the server, showing the check on the button", async () => {
    let answer: () => void = () => {};
    fake.routes[`GET ${A}/api/server`] = () =>
      new Promise((r) => (answer = () => r({ json: { version: "0.6.9" } })));
    mount();
    expect(screen.getByRole("heading", { name: "Connect to your server" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    const connect = screen.getByRole("button", { name: "Connect" });
    expect(connect).toBeDisabled();
    await userEvent.type(screen.getByLabelText("Server address"), "a.example.com/");
    await userEvent.click(connect);
    expect(screen.getByRole("button", { name: /Checking a\.example\.com…/ })).toBeDisabled();
    await act(async () => answer());
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeInTheDocument();
    expect(store.snapshot().pendingServer).toBe(A);
    expect(screen.getByText("a.example.com")).toBeInTheDocument();
  });

  it("refuses a server already signed in to without asking it, and typing clears the error", async () => {
    store.signedIn({ server: A, token: "t", userId: "u1", name: "Mira", email: "e" }, "w1");
    fake.routes[`GET ${A}/api/me`] = { json: me };
    mount();
    await userEvent.click(await screen.findByRole("button", { name: "Switch workspace" }));
    await userEvent.click(screen.getByRole("menuitem", { name: /Add another server/ }));
    expect(screen.getByRole("button", { name: "Cancel" })).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText("Server address"), "a.example.com");
    const asked = fake.requests.length;
    await userEvent.click(screen.getByRole("button", { name: "Connect" }));
    expect(
      screen.getByText(
        "You're already signed in to a.example.com. Switch to it from the workspace menu.",
      ),
    ).toBeInTheDocument();
    expect(fake.requests.slice(asked).some((r) => r.url.endsWith("/api/server"))).toBe(false);
    await userEvent.type(screen.getByLabelText("Server address"), "x");
    expect(screen.getByText("Starts with https://")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(await screen.findByRole("button", { name: "Switch workspace" })).toHaveTextContent(
      "Atlas",
    );
  });
});

describe("sign-in screen", () => {
  it("enables submit only when filled, and shows the server's error over the form", async () => {
    store.setPendingServer(A);
    fake.routes[`POST ${A}/api/auth/login`] = { status: 400, json: { error: "Wrong password." } };
    mount();
    const submit = screen.getByRole("button", { name: "Sign in" });
    expect(submit).toBeDisabled();
    await userEvent.type(screen.getByLabelText("Email"), "  mira@example.com ");
    expect(submit).toBeDisabled();
    await userEvent.type(screen.getByLabelText("Password"), "pw");
    await userEvent.click(submit);
    expect(await screen.findByRole("alert")).toHaveTextContent("Wrong password.");
    expect(screen.getByLabelText("Password")).toHaveAttribute("aria-invalid", "true");
    expect(fake.requests.at(-1)!.body).toEqual({ email: "mira@example.com", password: "pw" });
    expect(fake.requests.at(-1)!.headers.authorization).toBeUndefined();
    // No other account: no way to cancel.
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Create an account" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("At least 8 characters.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "change" }));
    expect(screen.getByRole("heading", { name: "Connect to your server" })).toBeInTheDocument();
  });

  it("signs in and opens the workspace", async () => {
    store.setPendingServer(A);
    fake.routes[`POST ${A}/api/auth/login`] = { json: { token: "tok-1", me } };
    mount();
    await userEvent.type(screen.getByLabelText("Email"), "mira@example.com");
    await userEvent.type(screen.getByLabelText("Password"), "pw");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("button", { name: "Switch workspace" })).toHaveTextContent(
      "Atlas",
    );
    expect(store.snapshot().accounts[0]).toMatchObject({ server: A, token: "tok-1", name: "Mira" });
  });
});

it("shows the server-error screen with the error text", async () => {
  store.signedIn({ server: A, token: "t", userId: "u1", name: "Mira", email: "e" }, "w1");
  fake.routes[`GET ${A}/api/me`] = { status: 503, json: { error: "Down for maintenance." } };
  mount();
  expect(
    await screen.findByRole("heading", { name: "Can't reach a.example.com." }),
  ).toBeInTheDocument();
  expect(
    screen.getByText(
      "Down for maintenance. Your messages are safe on the server; this device just can't see it right now.",
    ),
  ).toBeInTheDocument();
  await userEvent.click(screen.getByRole("button", { name: "Sign out of a.example.com" }));
  expect(screen.getByRole("dialog", { name: "Sign out of Pellmora?" })).toBeInTheDocument();
  await userEvent.click(screen.getByRole("button", { name: "Use another server" }));
  await waitFor(() =>
    expect(screen.getByRole("heading", { name: "Connect to your server" })).toBeInTheDocument(),
  );
});

it("replaces a screen that fails to draw, and logs why", () => {
  const log = vi.spyOn(console, "error").mockImplementation(() => {});
  function Broken(): never {
    throw new Error("The list went missing.");
  }
  render(
    <ErrorBoundary>
      <Broken />
    </ErrorBoundary>,
  );
  expect(screen.getByRole("alert")).toHaveTextContent("Pellmora hit a problem drawing this screen");
  expect(screen.getByText("Reload to carry on. Nothing you wrote is lost.")).toBeInTheDocument();
  expect(screen.getByText("The list went missing.")).toBeInTheDocument();
  expect(screen.getByRole("button", { name: "Copy details" })).toBeInTheDocument();
  expect(log).toHaveBeenCalledWith(
    "Pellmora crashed while drawing",
    expect.any(Error),
    expect.any(String),
  );
  log.mockRestore();
});

import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mountInWorkspace, msg, restoreFetch } from "../../messages/actions/testWorkspace";
import { clearConnected } from "./check";
import { GithubPrompt } from "./prompt";

const opened = vi.hoisted(() => [] as string[]);
vi.mock("../../desktop", () => ({ openLink: (url: string) => opened.push(url) }));

afterEach(() => {
  // Unmounted first, so no prompt asks again once the answers are cleared.
  cleanup();
  restoreFetch();
  clearConnected();
  opened.length = 0;
});

const relayMessage = msg({ card: { title: "Fix the build", unlinked: ["octo"] } });

async function mount(o: { features?: string[]; signedIn?: () => boolean; url?: string } = {}) {
  const signedIn = o.signedIn ?? (() => false);
  return mountInWorkspace(<GithubPrompt message={relayMessage} />, {
    features: o.features ?? ["github", "github-sign-in", "github-connect"],
    routes: {
      "GET /api/workspace/github": { json: { configured: true, signIn: true } },
      "GET /api/workspace/github/links": () => ({
        json: {
          links: signedIn()
            ? [{ memberId: "m-me", login: "octo", signedInAt: "2026-01-01T00:00:00Z" }]
            : [],
        },
      }),
      "POST /api/me/github/sign-in": {
        json: { url: o.url ?? "https://github.com/login/oauth/authorize?state=x" },
      },
    },
  });
}

describe("the GitHub identity prompt", () => {
  it("asks until the viewer connects in the browser, then goes", async () => {
    let linked = false;
    const mounted = await mount({ signedIn: () => linked });
    await screen.findByText(/Are you @octo\?/);

    fireEvent.click(screen.getByRole("button", { name: "Connect GitHub" }));
    await screen.findByText(
      "Finish connecting in your browser. GitHub updates will name you from then on.",
    );
    expect(opened).toEqual(["https://github.com/login/oauth/authorize?state=x"]);
    expect(
      mounted.fetch.requests.find((r) => r.url.endsWith("/api/me/github/sign-in"))?.body,
    ).toEqual({
      act: true,
    });

    linked = true;
    await act(async () => {
      window.dispatchEvent(new Event("focus"));
    });
    await vi.waitFor(() => expect(screen.queryByText(/Finish connecting/)).toBeNull());
    expect(screen.queryByText(/Are you/)).toBeNull();
  });

  it("never opens an address that isn't a web address", async () => {
    await mount({ url: "javascript:alert(1)" });
    fireEvent.click(await screen.findByRole("button", { name: "Connect GitHub" }));
    await screen.findByText("The server gave a sign-in address that can't be opened.");
    expect(opened).toEqual([]);
    expect(screen.getByText(/Are you @octo\?/)).toBeTruthy();
  });

  it("shows nothing without github-connect, nor asks", async () => {
    const mounted = await mount({ features: ["github", "github-sign-in"] });
    await act(async () => {});
    expect(screen.queryByText(/Are you/)).toBeNull();
    expect(mounted.fetch.requests.some((r) => r.url.includes("/api/workspace/github"))).toBe(false);
  });

  it("shows nothing once the viewer connected", async () => {
    const mounted = await mount({ signedIn: () => true });
    await vi.waitFor(() =>
      expect(
        mounted.fetch.requests.some((r) => r.url.endsWith("/api/workspace/github/links")),
      ).toBe(true),
    );
    await act(async () => {});
    expect(screen.queryByText(/Are you/)).toBeNull();
  });
});

import { fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import type { RecordedRequest } from "../../../lib/api/testing";
import { GITHUB_SETTINGS, type GithubSettings } from "../client";
import { GithubAppPanel } from "./GithubAppPanel";
import { NOT_WEB_ADDRESS } from "./kit";

afterEach(() => {
  restoreFetch();
  vi.restoreAllMocks();
});

const SAVED: GithubSettings = { ...GITHUB_SETTINGS, configured: true, appId: 42 };

async function mount(settings: GithubSettings, routes = {}, features = ["github"]) {
  const reload = vi.fn();
  const mounted = await mountInWorkspace(
    <GithubAppPanel
      state={{ verified: !!settings.verifiedAt, settings, links: [] }}
      canManage
      reload={reload}
      tools={null}
      advanced={null}
    />,
    { features, routes },
  );
  return { ...mounted, reload };
}

const sent = (m: Awaited<ReturnType<typeof mount>>, method: string) =>
  m.fetch.requests.filter((r) => r.method === method && r.url.endsWith("/api/workspace/github"));

describe("GitHub App panel", () => {
  it.each([["javascript:alert(1)"], ["mailto:someone@example.com"], ["/relative"]])(
    "opens nothing and waits for nothing when the server's address is %s",
    async (url) => {
      const opened = vi.spyOn(window, "open").mockReturnValue(null);
      await mount(GITHUB_SETTINGS, {
        "POST /api/workspace/github/manifest": {
          json: { url, reachable: true, webhookUrl: "" },
        },
      });
      fireEvent.click(await screen.findByRole("button", { name: "Connect GitHub" }));
      expect(await screen.findByText(NOT_WEB_ADDRESS)).toBeTruthy();
      expect(opened).not.toHaveBeenCalled();
      expect(screen.queryByText("Finish in your browser.")).toBeNull();
    },
  );

  it("warns with the webhook's host when GitHub can't reach the server", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    await mount(GITHUB_SETTINGS, {
      "POST /api/workspace/github/manifest": {
        json: {
          url: "https://github.com/settings/apps/new",
          reachable: false,
          webhookUrl: "http://10.0.0.5:8080/api/github/webhook",
        },
      },
      "GET /api/workspace/github": { json: GITHUB_SETTINGS },
    });
    fireEvent.click(await screen.findByRole("button", { name: "Connect GitHub" }));
    expect(
      await screen.findByText(/GitHub can't reach this server at 10\.0\.0\.5:8080,/),
    ).toBeTruthy();
    expect(screen.getByText("Finish in your browser.")).toBeTruthy();
  });

  it("a saved app's Save sends the App ID alone when the key and secret are left empty", async () => {
    const m = await mount(SAVED, { "PUT /api/workspace/github": { json: {} } });
    fireEvent.click(screen.getByText("Advanced"));
    fireEvent.click(screen.getByText("Set it up by hand instead"));
    const key = screen.getByLabelText("Private key") as HTMLTextAreaElement;
    fireEvent.change(key, { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(sent(m, "PUT")).toHaveLength(1));
    expect(sent(m, "PUT")[0]!.body).toEqual({ appId: 42 });
    expect(key.value).toBe("");
    await waitFor(() => expect(m.reload).toHaveBeenCalled());
  });

  it("a new app's Save waits for the key and the secret", async () => {
    await mount(GITHUB_SETTINGS);
    fireEvent.click(screen.getByText("Advanced"));
    fireEvent.click(screen.getByText("Or set it up by hand"));
    fireEvent.change(screen.getByLabelText("App ID"), { target: { value: "7" } });
    fireEvent.change(screen.getByLabelText("Private key"), { target: { value: "-----BEGIN" } });
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Webhook secret"), { target: { value: "s" } });
    expect(save.disabled).toBe(false);
  });

  describe("posting in rooms", () => {
    const BOTS = ["github", "bots"];
    const VERIFIED = { ...SAVED, verifiedAt: "2026-12-01T09:00:00Z", installations: [] };
    const relay = {
      id: "b-gh",
      name: "GitHub",
      kind: "github",
      disabled: false,
      rooms: [{ id: "r-1", name: "eng" }],
    };

    it("switches the GitHub relay off, naming it and its rooms", async () => {
      const m = await mount(
        VERIFIED,
        {
          "GET /api/workspace/bots?understands=message-actions": {
            json: { bots: [{ id: "b-x", kind: "custom" }, relay] },
          },
          "PATCH /api/workspace/bots/b-gh?understands=message-actions": (req: RecordedRequest) => ({
            json: { ...relay, ...(req.body as object) },
          }),
        },
        BOTS,
      );
      fireEvent.click(screen.getByText("Advanced"));
      const on = await screen.findByRole("switch", { name: "Post in rooms" });
      expect(screen.getByText("#eng")).toBeTruthy();
      fireEvent.click(on);
      expect(await screen.findByText("GitHub stopped posting in rooms")).toBeTruthy();
      const patch = m.fetch.requests.find((r) => r.method === "PATCH");
      expect(patch?.body).toEqual({ disabled: true });
      expect((on as HTMLInputElement).checked).toBe(false);
    });

    it("says there's nothing to post without a GitHub relay", async () => {
      await mount(
        VERIFIED,
        { "GET /api/workspace/bots?understands=message-actions": { json: { bots: [] } } },
        BOTS,
      );
      fireEvent.click(screen.getByText("Advanced"));
      expect(await screen.findByText(/Nothing to post yet/)).toBeTruthy();
    });
  });
});

import { act, fireEvent, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { RecordedRequest } from "../../../lib/api/testing";
import { mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import type { FeedSource } from "../client";
import { feedServiceInfo } from "../services";
import { emptySource } from "../source";
import { FeedPanel } from "./FeedPanel";

afterEach(restoreFetch);

/** The panel with the section's part played: each answer replaces the source. */
function Host({ name, canManage, first }: { name: string; canManage: boolean; first: FeedSource }) {
  const [source, setSource] = useState(first);
  return (
    <FeedPanel
      service={feedServiceInfo(name)!}
      source={source}
      canManage={canManage}
      replace={setSource}
      tools={null}
    />
  );
}

const made = (service: string, n: number, more: Partial<FeedSource> = {}): FeedSource => ({
  ...emptySource(service),
  secretFrom: "pellmora",
  secretSet: true,
  ready: true,
  urlHint: `000${n}`,
  ...more,
});

async function mount(name: string, first: FeedSource, canManage = true) {
  let n = 0;
  const path = `/api/workspace/feeds/${name}`;
  return mountInWorkspace(<Host name={name} canManage={canManage} first={first} />, {
    routes: {
      [`POST ${path}/url`]: () => {
        n += 1;
        const url = `https://chat.example.com/hooks/${name}/tok000${n}`;
        return { json: { ...made(name, n), webhookUrl: url, signingSecret: `secret-${n}` } };
      },
      [`DELETE ${path}`]: { json: emptySource(name) },
      [`PUT ${path}`]: (req: RecordedRequest) => ({
        json: made(name, n, { signIn: !!(req.body as { oauthKey?: string }).oauthKey }),
      }),
    },
  });
}

const click = (name: string | RegExp) =>
  act(async () => fireEvent.click(screen.getByRole("button", { name })));
const confirm = async (first: string, then: string) => {
  await click(first);
  await click(then);
};

describe("the feed panel", () => {
  it("shows the URL and secret once, and forgets them on Connect again and Disconnect", async () => {
    const m = await mount("jira", emptySource("jira"));
    await click("Connect Jira");
    expect(screen.getByText("https://chat.example.com/hooks/jira/tok0001")).toBeTruthy();
    expect(screen.getByText("secret-1")).toBeTruthy();

    await confirm("Connect again", "Make a new URL and secret");
    expect(screen.queryByText("secret-1")).toBeNull();
    expect(screen.getByText("secret-2")).toBeTruthy();

    await confirm("Disconnect", "Disconnect Jira");
    expect(screen.queryByText("secret-2")).toBeNull();
    expect(screen.getByRole("button", { name: "Connect Jira" })).toBeTruthy();
    expect(screen.getByText("Jira disconnected")).toBeTruthy();
    const calls = m.fetch.requests.map((r) => `${r.method} ${new URL(r.url).pathname}`);
    expect(calls.filter((c) => c.includes("/feeds/"))).toEqual([
      "POST /api/workspace/feeds/jira/url",
      "POST /api/workspace/feeds/jira/url",
      "DELETE /api/workspace/feeds/jira",
    ]);
  });

  it("turns Bitbucket's signing in on only with a non-blank key and secret", async () => {
    const m = await mount("bitbucket", made("bitbucket", 1, { signInCallbackUrl: "https://x/cb" }));
    const key = screen.getByRole("textbox", { name: "Key" });
    const secret = screen.getByLabelText("Secret", { selector: "input[type=password]" });
    fireEvent.change(key, { target: { value: " key-1 " } });
    fireEvent.change(secret, { target: { value: "   " } });
    expect((screen.getByRole("button", { name: "Turn on" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    await act(async () => fireEvent.submit(key.closest("form")!));
    expect(m.fetch.requests.filter((r) => r.method === "PUT")).toEqual([]);

    fireEvent.change(secret, { target: { value: "cs-1" } });
    await click("Turn on");
    expect(m.fetch.requests.filter((r) => r.method === "PUT").map((r) => r.body)).toEqual([
      { oauthKey: "key-1", oauthSecret: "cs-1" },
    ]);
    expect(screen.getByText("Signing in with Bitbucket is on")).toBeTruthy();
    expect(screen.getByText(/^On: people link their Bitbucket account/)).toBeTruthy();
  });

  it.each([
    [
      "a connected feed",
      made("linear", 1, {
        buttons: true,
        rooms: [{ roomId: "r1", roomName: "eng", scope: "eng" }],
      }),
      "Linear is connected. Rooms follow a team in their details, or with /linear subscribe.",
      ["#eng · ENG", "Buttons on"],
    ],
    [
      "a feed not connected",
      emptySource("linear"),
      "Not connected yet. A workspace owner connects it here.",
      ["not connected"],
    ],
  ])("shows others only whether %s is connected", async (_name, source, line, more) => {
    await mount("linear", source, false);
    expect(screen.getByText(line)).toBeTruthy();
    for (const text of more) expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import { message } from "../../lib/live/testing";
import { renderInWorkspace, type Mounted } from "../reactions/testing";
import type { MessageRecord } from "../types";
import { previewColor } from "./color";
import { LinkPreviews } from "./LinkPreviews";
import { PreviewCard } from "./PreviewCard";
import { clearPreviewCache, knownPreview, loadPreview, parsePreview } from "./previewCache";

afterEach(() => clearPreviewCache());

describe("a preview's colour", () => {
  it.each([
    ["#1b5fd0", "#1b5fd0"],
    [" #FFF ", "#FFF"],
    ["#11223344", "#11223344"],
    ["rgb(27, 95, 208)", "rgb(27, 95, 208)"],
    ["hsl(210deg 50% 40% / 0.5)", "hsl(210deg 50% 40% / 0.5)"],
    ["#12345", null],
    ["red; background: url(https://evil.example/x.png)", null],
    ["#fff;position:fixed", null],
    ["url(https://evil.example/x.png)", null],
    ["var(--accent)", null],
    ["rgb(0,0,0) !important", null],
    ["expression(alert(1))", null],
    ["inherit", null],
    ["", null],
    [null, null],
  ])("%j gives %j", (value, expected) => {
    expect(previewColor(value)).toBe(expected);
  });

  it("tints only the card's edge, and only with a colour", () => {
    const base = {
      url: "https://example.com/a",
      siteName: "Example",
      title: "A page",
      description: null,
      icon: null,
      image: null,
      imageLarge: false,
      imageOnly: false,
    };
    const { container, rerender } = render(<PreviewCard preview={{ ...base, color: "#ff0000" }} />);
    const card = container.querySelector<HTMLElement>(".pm-link-card")!;
    expect(card.style.length).toBe(1);
    expect(card.style.borderInlineStartColor).toBe("rgb(255, 0, 0)");
    rerender(<PreviewCard preview={{ ...base, color: "red;position:fixed;inset:0" }} />);
    expect(container.querySelector<HTMLElement>(".pm-link-card")!.style.length).toBe(0);
  });
});

describe("reading a preview", () => {
  it("keeps http addresses only and needs something to show", () => {
    expect(
      parsePreview(
        {
          preview: {
            url: "javascript:alert(1)",
            title: " Docs ",
            image: "data:image/png;base64,AAAA",
            icon: "https://example.com/favicon.ico",
            imageLarge: "yes",
          },
        },
        "https://example.com/docs",
      ),
    ).toEqual({
      url: "https://example.com/docs",
      siteName: null,
      title: "Docs",
      description: null,
      icon: "https://example.com/favicon.ico",
      image: null,
      imageLarge: false,
      imageOnly: false,
      color: null,
    });
    expect(parsePreview({ preview: { siteName: "Example" } }, "https://example.com")).toBeNull();
    expect(parsePreview({}, "https://example.com")).toBeNull();
  });

  it("asks once per server and address, shares the request, and remembers a failure", async () => {
    const calls: string[] = [];
    let fail = true;
    const api = (server: string) => ({
      server,
      linkPreview: <T,>(url: string) => {
        calls.push(`${server}|${url}`);
        return fail
          ? Promise.reject(new Error("Not found."))
          : Promise.resolve({ preview: { title: "Hi" } } as T);
      },
    });
    const a = api("https://a.example");
    const [one, two] = await Promise.all([
      loadPreview(a, "https://x.example"),
      loadPreview(a, "https://x.example"),
    ]);
    expect([one, two]).toEqual([null, null]);
    fail = false;
    // The failure stands for the life of the page.
    expect(await loadPreview(a, "https://x.example")).toBeNull();
    expect(knownPreview(a.server, "https://x.example")).toBeNull();
    // Another server is another entry.
    expect(await loadPreview(api("https://b.example"), "https://x.example")).toMatchObject({
      title: "Hi",
    });
    expect(calls).toEqual([
      "https://a.example|https://x.example",
      "https://b.example|https://x.example",
    ]);
  });
});

describe("previews under a message", () => {
  let mounted: Mounted | null = null;
  afterEach(() => {
    mounted?.unmount();
    mounted?.fetch.restore();
    mounted = null;
  });

  const body =
    "Spec at https://docs.example.com/a, see also example.org and <https://quiet.example.com>";
  const msg = (fields: Partial<MessageRecord> = {}): MessageRecord => ({
    ...message({ roomId: "c-general", id: "msg-1", authorMemberId: "m-me", body }),
    ...fields,
  });
  const preview = (title: string) => ({ json: { preview: { title, siteName: "Example" } } });
  const routes = {
    "GET /api/link-preview?url=https%3A%2F%2Fdocs.example.com%2Fa": preview("The docs"),
    "GET /api/link-preview?url=https%3A%2F%2Fexample.org": { status: 404, json: {} },
    "PATCH /api/messages/msg-1": { json: {} },
  };

  it("shows a card per candidate that has a preview; links go to the opener", async () => {
    const open = vi.fn();
    mounted = await renderInWorkspace(
      <LinkPreviews message={msg()} canRemove={false} open={open} />,
      {
        routes,
        features: ["link-previews"],
      },
    );
    await act(async () => {});
    const asked = mounted.fetch.requests
      .filter((r) => r.url.includes("link-preview"))
      .map((r) => new URL(r.url).searchParams.get("url"));
    expect(asked).toEqual(["https://docs.example.com/a", "https://example.org"]);
    const link = screen.getByRole("link", { name: "The docs" });
    fireEvent.click(link);
    expect(open).toHaveBeenCalledWith("https://docs.example.com/a");
    expect(screen.queryByRole("button", { name: "Remove this preview" })).toBeNull();
  });

  it("lets the author remove one by editing the message with that address bracketed", async () => {
    mounted = await renderInWorkspace(<LinkPreviews message={msg()} canRemove />, {
      routes,
      features: ["link-previews"],
    });
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Remove this preview" }));
    await act(async () => {});
    const edit = mounted.fetch.requests.find((r) => r.method === "PATCH")!;
    expect(edit.body).toEqual({
      body: "Spec at <https://docs.example.com/a>, see also example.org and <https://quiet.example.com>",
    });
  });

  it.each([
    ["without the feature", msg(), []],
    ["for a relay message", msg({ bot: { id: "r-1", name: "CI" } }), ["link-previews"]],
    ["for a blocks message", msg({ blocks: [{ type: "section" }] }), ["link-previews"]],
  ])("shows and asks nothing %s", async (_, m, features) => {
    mounted = await renderInWorkspace(<LinkPreviews message={m} canRemove />, { routes, features });
    await act(async () => {});
    expect(mounted.fetch.requests.filter((r) => r.url.includes("link-preview"))).toEqual([]);
    expect(document.querySelector(".pm-link-card")).toBeNull();
  });
});

import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { RecordedRequest } from "../../lib/api/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { clearRelayCache } from "..";
import { makeRelay } from "../testing";
import type { Relay } from "../types";
import { RelaysPage } from "./RelaysPage";

afterEach(() => {
  restoreFetch();
  clearRelayCache();
});

const LIST = "GET /api/workspace/bots?understands=message-actions";
const FULL = ["relays", "relay-dms", "message-actions"];

interface Setup {
  role?: string;
  features?: string[];
  relays?: Relay[];
  eventsFail?: boolean;
  dms?: object[];
}

async function mount(o: Setup = {}) {
  let relays = o.relays ?? [];
  const copied: string[] = [];
  const mounted = await mountInWorkspace(<RelaysPage />, {
    copy: (text) => {
      copied.push(text);
      return true;
    },
    features: o.features ?? FULL,
    members: [{ ...ME, role: o.role ?? "owner" }, OTHER],
    routes: {
      [LIST]: () => ({ json: relays }),
      "GET /api/relays": { json: o.dms ?? [] },
      "POST /api/workspace/bots": (req: RecordedRequest) => {
        const made = makeRelay({ id: "bot-9", ...(req.body as object) });
        relays = [...relays, made];
        return { json: made };
      },
      "PUT /api/workspace/bots/bot-9/events": (req: RecordedRequest) =>
        o.eventsFail
          ? { status: 400, json: { error: "That address doesn't answer." } }
          : {
              json: {
                bot: makeRelay({
                  id: "bot-9",
                  name: "My CI!",
                  ...(req.body as object),
                  signing: true,
                }),
                secret: "whsec_once",
              },
            },
    },
  });
  return { ...mounted, copied };
}

const dialog = () => screen.getByRole("dialog", { name: "New relay" });
const box = (name: string) => within(dialog()).getByRole("checkbox", { name });
const bodies = (m: Awaited<ReturnType<typeof mount>>, method: string, end: string) =>
  m.fetch.requests.filter((r) => r.method === method && r.url.includes(end)).map((r) => r.body);

describe("the relays page", () => {
  it("greets an owner with the guide open and the empty list, a member with their lead", async () => {
    await mount();
    expect(
      screen.getByText(/It never thinks for itself: that's what agents are for\./),
    ).toBeTruthy();
    expect(screen.getByRole("button", { name: "Install from a link" })).toBeTruthy();
    expect(await screen.findByText("No relays yet.")).toBeTruthy();
    expect(
      screen.getByRole("button", { name: /How relays work/ }).getAttribute("aria-expanded"),
    ).toBe("true");
    fireEvent.click(screen.getByRole("tab", { name: "Check the signature" }));
    expect(screen.getByRole("tabpanel").textContent).toContain("timingSafeEqual");
    restoreFetch();

    document.body.innerHTML = "";
    await mount({ role: "member", features: ["relay-dms"], relays: [makeRelay()] });
    expect(screen.getByText(/Workspace owners see every relay\./)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Install from a link" })).toBeNull();
    await screen.findByText("CI");
    // With relays listed, the guide waits closed.
    expect(
      screen.getByRole("button", { name: /How relays work/ }).getAttribute("aria-expanded"),
    ).toBe("false");
  });

  it("makes a relay with a webhook; what Read would allow isn't saved; the signing secret shows once", async () => {
    const m = await mount();
    fireEvent.click(screen.getByRole("button", { name: "New relay" }));
    const name = within(dialog()).getByRole("textbox", { name: "Name" });
    fireEvent.change(name, { target: { value: "My CI!" } });
    expect(within(dialog()).getByLabelText("Preview").textContent).toContain("@my-ci");

    const make = within(dialog()).getByRole("button", { name: "Make relay" });
    const address = within(dialog()).getByRole("textbox", { name: "Webhook" });
    fireEvent.change(address, { target: { value: "ci.example.com/hook" } });
    expect(within(dialog()).getByText("Starts with https://")).toBeTruthy();
    expect((make as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(address, { target: { value: "https://ci.example.com/hook" } });

    // Every message needs Read: offered once Read is on, kept on screen when Read goes.
    expect((box("Every message") as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(box("Read"));
    fireEvent.click(box("Every message"));
    fireEvent.click(box("Read"));
    expect((box("Every message") as HTMLInputElement).checked).toBe(true);
    expect(within(dialog()).getByText("Needs the Read permission")).toBeTruthy();
    // Direct messages need Post.
    fireEvent.click(box("Post"));
    expect((make as HTMLButtonElement).disabled).toBe(true);
    expect(within(dialog()).getByText("Needs the Post permission")).toBeTruthy();
    fireEvent.click(box("Post"));

    await act(async () => fireEvent.click(make));
    expect(bodies(m, "POST", "/api/workspace/bots")).toEqual([
      { name: "My CI!", description: "", permissions: ["post"] },
    ]);
    expect(bodies(m, "PUT", "/events")).toEqual([
      { eventUrl: "https://ci.example.com/hook", events: ["dm", "mention", "reply"] },
    ]);
    expect(screen.queryByRole("dialog", { name: "New relay" })).toBeNull();
    const panel = screen.getByRole("region", { name: "My CI!'s signing secret is ready." });
    expect(within(panel).getByText("whsec_once")).toBeTruthy();
    expect(panel.textContent).toContain("This signing secret is shown only once.");
    // The secret's own Copy comes before the sample's.
    fireEvent.click(within(panel).getAllByRole("button", { name: "Copy" })[0]!);
    expect(await within(panel).findByRole("button", { name: "Copied" })).toBeTruthy();
    expect(m.copied).toEqual(["whsec_once"]);
    fireEvent.click(within(panel).getByRole("button", { name: "Done" }));
    expect(screen.queryByText("whsec_once")).toBeNull();
    expect(JSON.stringify(localStorage)).not.toContain("whsec_once");
    expect(JSON.stringify(sessionStorage)).not.toContain("whsec_once");
  });

  it("keeps a relay whose webhook wasn't saved, and says so", async () => {
    await mount({ eventsFail: true });
    fireEvent.click(screen.getByRole("button", { name: "New relay" }));
    fireEvent.change(within(dialog()).getByRole("textbox", { name: "Name" }), {
      target: { value: "Uptime" },
    });
    fireEvent.change(within(dialog()).getByRole("textbox", { name: "Webhook" }), {
      target: { value: "https://up.example.com" },
    });
    await act(async () =>
      fireEvent.click(within(dialog()).getByRole("button", { name: "Make relay" })),
    );
    expect(
      await screen.findByText(
        "Uptime is made, but its webhook wasn't saved: That address doesn't answer.",
      ),
    ).toBeTruthy();
    expect(screen.getByRole("article", { name: "Uptime" })).toBeTruthy();
    expect(screen.queryByRole("region", { name: /secret is ready/ })).toBeNull();
  });

  it("offers posting only without the relays feature", async () => {
    const m = await mount({ features: [] });
    fireEvent.click(screen.getByRole("button", { name: "New relay" }));
    expect(within(dialog()).queryByRole("checkbox")).toBeNull();
    expect(within(dialog()).queryByRole("textbox", { name: "Webhook" })).toBeNull();
    fireEvent.change(within(dialog()).getByRole("textbox", { name: "Name" }), {
      target: { value: "Forms" },
    });
    await act(async () =>
      fireEvent.click(within(dialog()).getByRole("button", { name: "Make relay" })),
    );
    expect(bodies(m, "POST", "/api/workspace/bots")).toEqual([{ name: "Forms", description: "" }]);
    expect(bodies(m, "PUT", "/events")).toEqual([]);
  });

  it("lists relays to message that the page doesn't, and reads them again after a change", async () => {
    const m = await mount({
      features: ["relay-dms"],
      relays: [makeRelay({ id: "own" })],
      dms: [
        { id: "own", name: "CI", takesDms: true },
        {
          id: "helper",
          name: "Helper",
          handle: "helper",
          description: "Answers FAQs",
          takesDms: true,
        },
        { id: "mute", name: "Mute", takesDms: false },
      ],
    });
    const group = await screen.findByText("Relays you can message");
    const rows = group.closest("section")!.querySelectorAll("[data-relay-row]");
    expect([...rows].map((r) => r.getAttribute("data-relay-row"))).toEqual(["helper"]);
    expect(rows[0]!.textContent).toContain("@helper · Answers FAQs");
    const reads = () => m.fetch.requests.filter((r) => r.url.endsWith("/api/relays")).length;
    const before = reads();
    fireEvent.click(screen.getByRole("button", { name: "New relay" }));
    fireEvent.change(within(dialog()).getByRole("textbox", { name: "Name" }), {
      target: { value: "Deploys" },
    });
    await act(async () =>
      fireEvent.click(within(dialog()).getByRole("button", { name: "Make relay" })),
    );
    await waitFor(() => expect(reads()).toBe(before + 1));
  });
});

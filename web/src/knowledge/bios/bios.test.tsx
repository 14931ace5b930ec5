import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  ALL_FEATURES,
  ME,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import { OPEN_KNOWLEDGE_EVENT, takeKnowledgeTarget } from "../opener";
import { useBioSource, type BioSource } from "../../people/card/bio";
import type { Bio } from "../client";
import { BioEditor } from "./BioEditor";
import { KnowledgeBioSource } from "./KnowledgeBioSource";
import { createBioCache } from "./cache";

const bio = (fields: Partial<Bio> = {}): Bio => ({
  responsibilities: "- Billing\n- Invoices",
  goals: "Ship the new plans",
  more: "",
  page: { id: "kp-bio", version: 3, updatedAt: "2026-03-01T00:00:00Z" },
  canEdit: true,
  ...fields,
});

afterEach(restoreFetch);

describe("the bio cache", () => {
  it("asks once per person, asks again after a failure or when told to forget", async () => {
    let fail = true;
    const load = vi.fn(async () => {
      if (fail) throw new Error("down");
      return bio();
    });
    const cache = createBioCache(load);
    await expect(cache.read("m-1")).rejects.toThrow("down");
    fail = false;
    expect(await cache.read("m-1")).toEqual({
      responsibilities: "- Billing\n- Invoices",
      goals: "Ship the new plans",
    });
    await cache.read("m-1");
    expect(load).toHaveBeenCalledTimes(2);
    cache.forget();
    await cache.read("m-1");
    expect(load).toHaveBeenCalledTimes(3);
  });

  it("reads an unwritten bio as none", async () => {
    const cache = createBioCache(async () => bio({ responsibilities: "", goals: "", page: null }));
    expect(await cache.read("m-2")).toBeNull();
  });
});

describe("the knowledge bio source", () => {
  let seen: BioSource | null = null;
  function Card() {
    seen = useBioSource();
    return null;
  }

  it("reads bios through the server once until Knowledge changes, and opens them there", async () => {
    const { fetch, sockets } = await mountInWorkspace(
      <KnowledgeBioSource>
        <Card />
      </KnowledgeBioSource>,
      { routes: { "GET /api/knowledge/bios/m-other": { json: bio() } } },
    );
    act(() => sockets.last().connect());
    const reads = () => fetch.requests.filter((r) => r.url.endsWith("/bios/m-other")).length;
    expect((await seen!.read("m-other"))?.goals).toBe("Ship the new plans");
    await seen!.read("m-other");
    expect(reads()).toBe(1);
    act(() => sockets.last().frame({ type: "knowledge.changed", pageId: "kp-bio" }));
    await seen!.read("m-other");
    expect(reads()).toBe(2);

    const opened = vi.fn();
    window.addEventListener(OPEN_KNOWLEDGE_EVENT, opened);
    seen!.open("m-other");
    window.removeEventListener(OPEN_KNOWLEDGE_EVENT, opened);
    expect(opened).toHaveBeenCalled();
    expect(takeKnowledgeTarget()?.target).toEqual({ memberId: "m-other" });
  });

  it("gives no source without the knowledge feature", async () => {
    seen = null;
    await mountInWorkspace(
      <KnowledgeBioSource>
        <Card />
      </KnowledgeBioSource>,
      { features: ALL_FEATURES.filter((f) => f !== "knowledge") },
    );
    expect(seen).toBeNull();
  });
});

describe("the bio editor", () => {
  it.each([
    ["an existing bio, from its version", bio(), { baseVersion: 3 }],
    ["a first bio, with no version", bio({ page: null, responsibilities: "", goals: "" }), {}],
  ])("saves %s", async (_, start, extra) => {
    const onSaved = vi.fn();
    const { fetch } = await mountInWorkspace(
      <BioEditor memberId={ME.id} bio={start} onSaved={onSaved} onCancel={() => {}} />,
      { routes: { "PUT /api/knowledge/bios/m-me": { json: {} } } },
    );
    expect(
      screen.getByText("Everyone in the workspace, and their agents, can read it."),
    ).toBeTruthy();
    fireEvent.change(screen.getByRole("textbox", { name: "Responsibilities" }), {
      target: { value: "Billing" },
    });
    fireEvent.change(screen.getByRole("textbox", { name: "Current goals" }), {
      target: { value: "Plans" },
    });
    fireEvent.change(screen.getByRole("textbox", { name: "Anything else" }), {
      target: { value: "Mornings" },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save" })));
    expect(fetch.requests.filter((r) => r.method === "PUT").map((r) => r.body)).toEqual([
      { responsibilities: "Billing", goals: "Plans", more: "Mornings", ...extra },
    ]);
    expect(onSaved).toHaveBeenCalled();
  });

  it("keeps what was written when saving fails", async () => {
    const onSaved = vi.fn();
    await mountInWorkspace(
      <BioEditor memberId={ME.id} bio={bio()} onSaved={onSaved} onCancel={() => {}} />,
      {
        routes: {
          "PUT /api/knowledge/bios/m-me": {
            status: 409,
            json: { error: "Someone saved this bio since you opened it." },
          },
        },
      },
    );
    fireEvent.change(screen.getByRole("textbox", { name: "Current goals" }), {
      target: { value: "Plans" },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save" })));
    expect(await screen.findByText("Someone saved this bio since you opened it.")).toBeTruthy();
    expect(screen.getByRole("textbox", { name: "Current goals" })).toHaveProperty("value", "Plans");
    expect(onSaved).not.toHaveBeenCalled();
  });
});

import {
  portraitScope,
  readPortraitChoice,
  resetPortraitMemoryForTests,
  writePortraitChoice,
} from "../../ui/avatar/portraitChoice";
import { createApi } from "./client";
import { installFakeFetch, type FakeFetch } from "./testing";
import type { Member } from "./types";

vi.mock("./uploadAgentAvatar", () => ({
  portraitPicture: vi.fn(async () => new Blob(["png"], { type: "image/webp" })),
  dataUrlBlob: vi.fn(() => new Blob(["photo"], { type: "image/png" })),
}));

const SERVER = "https://team.example.com";
const scope = portraitScope(SERVER, "w1");
const agent = (over: Partial<Member> = {}): Member => ({
  id: "a1",
  kind: "agent",
  displayName: "Scout",
  ...over,
});
const PHOTO = "data:image/png;base64,AAAA";
let fake: FakeFetch;
const api = () => createApi(SERVER, "tok", "w1");
const last = () => fake.requests.at(-1)!;

beforeEach(() => {
  localStorage.clear();
  resetPortraitMemoryForTests();
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

describe("createAgent", () => {
  it("sends the chosen portrait and remembers it as explicit and pending", async () => {
    fake.routes["POST /api/agents"] = { json: agent() };
    await api().createAgent({ name: "Scout" }, { portraitId: "lynx" });
    expect(last().body).toEqual({ name: "Scout", portraitId: "lynx" });
    expect(readPortraitChoice(scope, "a1")).toEqual({
      portraitId: "lynx",
      pending: true,
      explicit: true,
    });
  });

  it.each([
    {
      reply: agent({ portraitId: "seal", photoUrl: "/p.png" }),
      choice: { portraitId: "seal", pending: false, explicit: false },
    },
    {
      reply: agent({ portraitId: "seal" }),
      choice: { portraitId: "seal", pending: true, explicit: false },
    },
  ])("takes the server's portrait: $choice", async ({ reply, choice }) => {
    fake.routes["POST /api/agents"] = { json: reply };
    await api().createAgent({ name: "Scout" });
    expect(readPortraitChoice(scope, "a1")).toEqual(choice);
  });

  it("draws a random pending portrait when the server names none", async () => {
    fake.routes["POST /api/agents"] = { json: agent({ portraitId: "unicorn" }) };
    await api().createAgent({ name: "Scout" });
    expect(readPortraitChoice(scope, "a1")).toMatchObject({ pending: true, explicit: false });
  });
});

describe("applyAgentAppearance", () => {
  it("keeps a photo for the next sync without asking the server", async () => {
    const before = agent();
    await expect(
      api().applyAgentAppearance(before, { portraitId: "hare", customPhoto: PHOTO }),
    ).resolves.toBe(before);
    expect(fake.requests).toHaveLength(0);
    expect(readPortraitChoice(scope, "a1")).toEqual({
      portraitId: "hare",
      pending: true,
      explicit: true,
      customPhoto: PHOTO,
    });
  });

  it("puts a portrait and settles the choice once the server has its picture", async () => {
    fake.routes["PUT /api/agents/a1/portrait"] = {
      json: agent({ portraitId: "hare", photoUrl: "/h.png" }),
    };
    const reply = await api().applyAgentAppearance(agent(), { portraitId: "hare" });
    expect(reply.photoUrl).toBe("/h.png");
    expect(last().body).toEqual({ portraitId: "hare" });
    expect(readPortraitChoice(scope, "a1")).toEqual({
      portraitId: "hare",
      pending: false,
      explicit: true,
    });
  });

  it("returns the agent as it was when the server refuses", async () => {
    fake.routes["PUT /api/agents/a1/portrait"] = { status: 500 };
    const before = agent();
    await expect(api().applyAgentAppearance(before, { portraitId: "hare" })).resolves.toBe(before);
    expect(readPortraitChoice(scope, "a1")?.pending).toBe(true);
  });
});

describe("syncAgentAvatar", () => {
  it("does nothing without a pending choice or a workspace", async () => {
    writePortraitChoice(scope, "a1", { portraitId: "deer", pending: false, explicit: true });
    await api().syncAgentAvatar(agent());
    await createApi(SERVER, "tok").syncAgentAvatar(agent());
    expect(fake.requests).toHaveLength(0);
  });

  it.each([
    {
      name: "a photo goes to profile-photo",
      choice: { portraitId: "deer" as const, pending: true, explicit: true, customPhoto: PHOTO },
      agent: agent({ portraitId: "seal" }),
      route: "PUT /api/agents/a1/profile-photo",
    },
    {
      name: "an explicit choice replaces the server's portrait",
      choice: { portraitId: "deer" as const, pending: true, explicit: true },
      agent: agent({ portraitId: "seal" }),
      route: "PUT /api/agents/a1/portrait",
      body: { portraitId: "deer" },
    },
    {
      name: "a drawn choice keeps the server's portrait",
      choice: { portraitId: "deer" as const, pending: true, explicit: false },
      agent: agent({ portraitId: "seal" }),
      route: "PUT /api/agents/a1/portrait",
      body: { portraitId: "seal" },
    },
    {
      name: "without a server portrait the picture is made here",
      choice: { portraitId: "deer" as const, pending: true, explicit: false },
      agent: agent(),
      route: "PUT /api/agents/a1/photo",
    },
  ])("$name", async ({ choice, agent: a, route, body }) => {
    writePortraitChoice(scope, "a1", choice);
    fake.routes[route] = { json: { ...a, photoUrl: "/x.png" } };
    await api().syncAgentAvatar(a);
    expect(`${last().method} ${new URL(last().url).pathname}`).toBe(route);
    if (body) expect(last().body).toEqual(body);
    else expect((last().body as FormData).get("file")).toBeInstanceOf(File);
    expect(readPortraitChoice(scope, "a1")?.pending).toBe(false);
  });
});

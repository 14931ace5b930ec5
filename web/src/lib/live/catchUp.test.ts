// Records made while the workspace opens: before its first read answers, between that read and
// the channel being online, and right after. The server here answers each read from the moment
// it was asked and tells the channel only once it has signed in, as the real one does.
import { createApi } from "../api/client";
import { installFakeFetch, type FakeFetch, type FakeReply } from "../api/testing";
import type { Me } from "../api/types";
import { FakePage, conversation, fakeSockets, member, type FakeSocket } from "./testing";
import type { Conversation, Member } from "./types";
import { LiveWorkspace } from "./workspace";

const SERVER = "https://team.example.com";
const account = { server: SERVER, token: "tok", userId: "u-1", name: "Nelka", email: "n@x" };
const viewer = member({ id: "m-me", handle: "nelka" });
const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files: true } };
const me: Me = {
  user: { id: "u-1", name: "Nelka", email: "n@x" },
  workspace,
  workspaces: [],
  member: viewer,
};

async function settle() {
  for (let i = 0; i < 20; i++) await new Promise<void>((done) => setImmediate(done));
}

class TeamServer {
  members: Member[] = [viewer];
  rooms: Conversation[] = [conversation({ id: "r-general" })];
  private socket: FakeSocket | null = null;
  private answers: (() => void)[] = [];

  /** Reads are taken when asked and answered when the test says. */
  routes() {
    const read =
      (take: () => unknown): FakeReply =>
      () => {
        const value = structuredClone(take());
        return new Promise((done) => this.answers.push(() => done({ json: value })));
      };
    return {
      "GET /api/workspace": read(() => workspace),
      "GET /api/members": read(() => this.members),
      "GET /api/conversations": read(() => this.rooms),
      "GET /api/gateways": read(() => []),
      "GET /api/approvals": { json: [] },
      "GET /api/permissions": { json: [] },
    };
  }

  async answerReads(newestFirst = false): Promise<void> {
    const answers = this.answers.splice(0);
    if (newestFirst) answers.reverse();
    for (const answer of answers) answer();
    await settle();
  }

  signIn(socket: FakeSocket): void {
    this.socket = socket;
    socket.connect();
  }

  /** A status reporter and its room, made through the API by someone else. */
  create(name: string): void {
    const agent = member({ id: `m-${name}`, kind: "agent", displayName: name });
    const room = conversation({ id: `r-${name}`, memberIds: ["m-me", agent.id] });
    this.members.push(agent);
    this.rooms.push(room);
    this.socket?.frame({ type: "member.updated", member: agent });
    this.socket?.frame({ type: "conversation.updated", conversation: room });
  }
}

let live: LiveWorkspace | null = null;
let fetch: FakeFetch | null = null;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
});
afterEach(() => {
  live?.stop();
  fetch?.restore();
  live = null;
  vi.useRealTimers();
});

describe("opening a workspace", () => {
  it.each([
    ["the first read answers before the channel is online", ["read", "connect"]],
    ["the channel is online before the first read answers", ["connect", "read"]],
    ["the reads answer newest first", ["connect", "read newest first"]],
  ])("misses nothing made on the way when %s", async (_, order) => {
    const server = new TeamServer();
    fetch = installFakeFetch(server.routes());
    const sockets = fakeSockets();
    live = new LiveWorkspace({
      api: createApi(SERVER, "tok", "w-1"),
      account,
      me,
      page: new FakePage(),
      socket: sockets.factory,
    });
    live.start();
    server.create("before");
    for (const step of order) {
      if (step === "connect") server.signIn(sockets.last());
      else await server.answerReads(step === "read newest first");
      server.create(`after-${step.split(" ")[0]}`);
    }
    // Whatever is still out answers last, from before the records made since it was asked.
    await server.answerReads();
    await settle();

    const state = live.store.getState();
    expect(state.ready).toBe(true);
    const names = ["before", "after-read", "after-connect"];
    expect([...state.members.keys()]).toEqual(expect.arrayContaining(names.map((n) => `m-${n}`)));
    expect([...state.conversations.keys()]).toEqual(
      expect.arrayContaining(names.map((n) => `r-${n}`)),
    );
  });
});

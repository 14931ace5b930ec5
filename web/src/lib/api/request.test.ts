// @vitest-environment node
import { ApiError } from "./errors";
import { installFakeFetch, type FakeFetch } from "./testing";
import { onUnauthorized, query, request } from "./request";

const SERVER = "https://team.example.com:8443";
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

describe("request headers", () => {
  it.each([
    {
      name: "token, workspace and body",
      args: ["tok-1", "w1", { a: 1 }] as const,
      expected: {
        accept: "application/json; pellmora-features=run-leases",
        authorization: "Bearer tok-1",
        "x-workspace-id": "w1",
        "content-type": "application/json",
      },
    },
    {
      name: "nothing but the path",
      args: [null, null, undefined] as const,
      expected: { accept: "application/json; pellmora-features=run-leases" },
    },
    {
      name: "workspace without token",
      args: [undefined, "w2", undefined] as const,
      expected: {
        accept: "application/json; pellmora-features=run-leases",
        "x-workspace-id": "w2",
      },
    },
  ])("sends exactly the headers for $name", async ({ args, expected }) => {
    fake.routes["POST /api/thing"] = { json: { ok: true } };
    await request(SERVER, args[0], args[1], "POST", "/api/thing", args[2]);
    expect(fake.requests[0]!.headers).toEqual(expected);
    expect(fake.requests[0]!.url).toBe(`${SERVER}/api/thing`);
    expect(fake.requests[0]!.body).toEqual(args[2]);
  });
});

describe("request replies", () => {
  it("resolves to the parsed body of a 2xx reply", async () => {
    fake.routes["GET /api/list"] = { json: [1, 2] };
    await expect(request(SERVER, "t", null, "GET", "/api/list")).resolves.toEqual([1, 2]);
  });

  it("reads a body that is not JSON as an empty object", async () => {
    fake.routes["GET /api/odd"] = { text: "<html>hello</html>" };
    await expect(request(SERVER, "t", null, "GET", "/api/odd")).resolves.toEqual({});
  });

  it.each([
    {
      reply: { status: 400, json: { error: "That email is taken.", field: "email" } },
      message: "That email is taken.",
      data: { error: "That email is taken.", field: "email" },
    },
    {
      reply: { status: 500, text: "Internal Server Error" },
      message: "The server answered 500.",
      data: {},
    },
    {
      reply: { status: 403, json: { reason: "no" } },
      message: "The server answered 403.",
      data: { reason: "no" },
    },
    {
      reply: { status: 502, json: ["not", "an", "object"] },
      message: "The server answered 502.",
      data: {},
    },
  ])("maps an error reply to ApiError: $message", async ({ reply, message, data }) => {
    fake.routes["GET /api/x"] = reply;
    const error = (await request(SERVER, "t", null, "GET", "/api/x").catch(
      (e: unknown) => e,
    )) as ApiError;
    expect(error).toBeInstanceOf(ApiError);
    expect(error.message).toBe(message);
    expect(error.status).toBe(reply.status);
    expect(error.data).toEqual(data);
  });

  it("names the host when the server can't be reached, and never the token", async () => {
    fake.routes["GET /api/me"] = "network-error";
    const error = (await request(SERVER, "secret-token", "w1", "GET", "/api/me").catch(
      (e: unknown) => e,
    )) as ApiError;
    expect(error.message).toBe(
      "Can't reach team.example.com:8443. Check the address and your connection.",
    );
    expect(error.status).toBe(0);
    expect(error.message).not.toContain("secret-token");
  });
});

describe("401 listeners", () => {
  it("tells every listener the server when a request with a token gets 401", async () => {
    fake.routes["GET /api/me"] = { status: 401, json: { error: "Sign in again." } };
    const first = vi.fn(() => {
      throw new Error("listener fault");
    });
    const second = vi.fn();
    const offFirst = onUnauthorized(first);
    const offSecond = onUnauthorized(second);
    const spy = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(request(SERVER, "t", null, "GET", "/api/me")).rejects.toMatchObject({
      status: 401,
      message: "Sign in again.",
    });
    expect(first).toHaveBeenCalledWith(SERVER);
    expect(second).toHaveBeenCalledWith(SERVER);
    offFirst();
    offSecond();
    spy.mockRestore();
  });

  it("stays silent for a 401 without a token, and after the listener is removed", async () => {
    fake.routes["POST /api/auth/login"] = {
      status: 401,
      json: { error: "Wrong email or password." },
    };
    fake.routes["GET /api/me"] = { status: 401 };
    const listener = vi.fn();
    const off = onUnauthorized(listener);
    await expect(request(SERVER, null, null, "POST", "/api/auth/login", {})).rejects.toThrow(
      "Wrong email or password.",
    );
    off();
    await expect(request(SERVER, "t", null, "GET", "/api/me")).rejects.toThrow(
      "The server answered 401.",
    );
    expect(listener).not.toHaveBeenCalled();
  });
});

it("builds query strings from the given fields only", () => {
  expect(query({ a: "x y", b: "", c: null, d: undefined, e: 0 })).toBe("?a=x+y&e=0");
  expect(query({ a: "", b: undefined })).toBe("");
});

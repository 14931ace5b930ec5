// @vitest-environment node
import { isAllowedServer, normalizeServer, prepareTypedServer, serverHost } from "./server";

it.each([
  ["  team.example.com/  ", "https://team.example.com"],
  ["team.example.com///", "https://team.example.com"],
  ["https://team.example.com/", "https://team.example.com"],
  ["HTTP://Team.example.com", "HTTP://Team.example.com"],
  ["http://localhost:8080/", "http://localhost:8080"],
  ["team.example.com:8443/pellmora", "https://team.example.com:8443/pellmora"],
])("normalizeServer(%j) is %j", (text, expected) => {
  expect(normalizeServer(text)).toBe(expected);
});

it.each([
  ["https://team.example.com:8443", "team.example.com:8443"],
  ["http://localhost:8080", "localhost:8080"],
  ["HTTPS://x.test", "x.test"],
])("serverHost(%j) is %j", (address, host) => {
  expect(serverHost(address)).toBe(host);
});

describe("typed addresses and the https rule", () => {
  it.each([
    { typed: "localhost:8080", server: "http://localhost:8080", allowed: true },
    { typed: "localhost", server: "http://localhost", allowed: true },
    { typed: "127.0.0.1:9/", server: "http://127.0.0.1:9", allowed: true },
    { typed: "http://localhost:8080/app", server: "http://localhost:8080/app", allowed: false },
    { typed: "localhost:8080/app", server: "http://localhost:8080/app", allowed: false },
    { typed: "http://team.example.com", server: "http://team.example.com", allowed: false },
    { typed: "localhost.evil.test", server: "https://localhost.evil.test", allowed: true },
    { typed: "http://127.0.0.1.evil.test", server: "http://127.0.0.1.evil.test", allowed: false },
    { typed: "http://192.168.1.4:8080", server: "http://192.168.1.4:8080", allowed: false },
    { typed: "team.example.com/", server: "https://team.example.com", allowed: true },
  ])("$typed becomes $server (allowed: $allowed)", ({ typed, server, allowed }) => {
    const prepared = prepareTypedServer(typed);
    expect(prepared).toBe(server);
    expect(isAllowedServer(prepared)).toBe(allowed);
  });
});

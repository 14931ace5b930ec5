// @vitest-environment node
import { describe, expect, it } from "vitest";
import { failedStatus, normaliseGatewayStatus, unsupportedStatus } from "./status";

describe("normaliseGatewayStatus", () => {
  it("reads a list of connections with every fallback", () => {
    const view = normaliseGatewayStatus({
      available: true,
      service: { installed: true, running: true },
      status: {
        connections: [
          {
            server: "  https://a.example/// ",
            gatewayId: "g1",
            gatewayName: "Desk",
            workspaceName: "Acme",
            connected: false,
            token: "pc_x",
            lastError: "boom",
          },
          {
            serverUrl: "https://b.example",
            gateway: { id: "g2", name: "Inner" },
            workspace: { name: "Beta" },
          },
          { server: "", url: "https://c.example/", name: "Named", token: "", lastError: 5 },
          { gatewayId: "no-server" },
          "not an object",
        ],
        claudeCode: { version: "2.1.0" },
      },
    });
    expect(view.supported).toBe(true);
    expect(view.available).toBe(true);
    expect(view.service).toEqual({ installed: true, running: true });
    expect(view.running).toBe(true);
    expect(view.claudeCodeVersion).toBe("2.1.0");
    expect(view.connections).toEqual([
      {
        server: "https://a.example",
        gatewayId: "g1",
        gatewayName: "Desk",
        workspaceName: "Acme",
        connected: false,
        token: "pc_x",
        lastError: "boom",
      },
      {
        server: "https://b.example",
        gatewayId: "g2",
        gatewayName: "Inner",
        workspaceName: "Beta",
        connected: true,
        token: null,
        lastError: null,
      },
      {
        server: "https://c.example",
        gatewayId: null,
        gatewayName: "Named",
        workspaceName: null,
        connected: true,
        token: null,
        lastError: null,
      },
    ]);
  });

  it("takes a single status object as the only connection", () => {
    const view = normaliseGatewayStatus({
      available: true,
      status: { server: "https://one.example/", running: false, claudeCodeVersion: "1.0.0" },
    });
    expect(view.connections).toHaveLength(1);
    expect(view.connections[0]?.server).toBe("https://one.example");
    expect(view.connections[0]?.connected).toBe(false);
    expect(view.running).toBe(false);
    expect(view.claudeCodeVersion).toBe("1.0.0");
  });

  it.each([
    ["a service that is not an object", { service: "yes" }, null, false],
    [
      "a service whose running is only truthy",
      { service: { installed: 1, running: "true" } },
      { installed: false, running: false },
      false,
    ],
  ])("treats %s as not running", (_name, record, service, running) => {
    const view = normaliseGatewayStatus(record);
    expect(view.service).toEqual(service);
    expect(view.running).toBe(running);
  });

  it("falls back to the service for running, and only exact true means available", () => {
    const view = normaliseGatewayStatus({
      available: "true",
      service: { installed: true, running: true },
      status: [1, 2],
      error: "",
    });
    expect(view.available).toBe(false);
    expect(view.running).toBe(true);
    expect(view.connections).toEqual([]);
    expect(view.error).toBeNull();
    expect(normaliseGatewayStatus({ error: "gone" }).error).toBe("gone");
    expect(normaliseGatewayStatus(null).connections).toEqual([]);
  });

  it("has the outside-the-shell and failed views", () => {
    expect(unsupportedStatus()).toEqual({
      supported: false,
      available: false,
      connections: [],
      running: false,
      service: null,
      claudeCodeVersion: null,
      error: null,
    });
    expect(failedStatus("no gateway")).toEqual({
      ...unsupportedStatus(),
      supported: true,
      error: "no gateway",
    });
  });
});

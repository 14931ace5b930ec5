// A stand-in for the native gateway wrappers, for component tests.
import { vi } from "vitest";
import type { GatewayNative } from "./native";
import { normaliseGatewayStatus, unsupportedStatus, type LocalGatewayStatus } from "./status";

export function fakeNative(
  over: Partial<GatewayNative> & { record?: unknown } = {},
): GatewayNative & { [K in keyof GatewayNative]: GatewayNative[K] } {
  const { record, ...rest } = over;
  const status = (): LocalGatewayStatus =>
    record === undefined ? unsupportedStatus() : normaliseGatewayStatus(record);
  return {
    inShell: record !== undefined,
    windowsShell: false,
    status: vi.fn(async () => status()),
    connect: vi.fn(async () => status()),
    keepRunning: vi.fn(async () => status()),
    disconnect: vi.fn(async () => status()),
    runWslScript: vi.fn(async () => 0),
    wslKeepAlive: vi.fn(async () => undefined),
    hostname: vi.fn(async () => "nelka-desk.local"),
    claudeWhere: vi.fn(async () => null),
    ...rest,
  };
}

import { act, screen } from "@testing-library/react";
import { mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { useFilesCount } from "./count";

function Count() {
  const n = useFilesCount();
  return <output aria-label="Files count">{n === null ? "none" : n}</output>;
}

const shown = () => screen.getByRole("status", { name: "Files count" }).textContent;
const wait = (ms: number) => act(async () => vi.advanceTimersByTime(ms));

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  restoreFetch();
});

it("counts the files the viewer can open, again 1,000 ms after files come or go", async () => {
  let all = 12;
  const m = await mountInWorkspace(<Count />, {
    routes: {
      "GET /api/files?limit=1": () => ({ json: { files: [], next: null, counts: { all } } }),
    },
  });
  act(() => m.sockets.last().connect());
  await act(async () => {});
  expect(shown()).toBe("12");
  const asks = () => m.fetch.requests.filter((r) => r.url.includes("/api/files")).length;

  all = 13;
  const push = (event: object) => act(() => m.sockets.last().frame(event));
  push({ type: "message.created", message: { id: "x", roomId: "r-1", body: "no files" } });
  push({ type: "file.changed", fileId: "f", what: "discussion" });
  await wait(1000);
  expect(asks()).toBe(1);

  push({
    type: "message.created",
    message: { id: "y", roomId: "r-1", attachments: [{ id: "f" }] },
  });
  await wait(500);
  push({ type: "file.removed", fileId: "g" });
  await wait(999);
  expect(asks()).toBe(1);
  await wait(1);
  expect(asks()).toBe(2);
  expect(shown()).toBe("13");
});

it("is nothing once the workspace stores no files", async () => {
  const m = await mountInWorkspace(<Count />, {
    routes: { "GET /api/workspace": { json: { id: "w-1", name: "Atlas", capabilities: {} } } },
  });
  act(() => m.sockets.last().connect());
  await act(async () => {});
  expect(m.ws().capabilities.files).toBeFalsy();
  expect(shown()).toBe("none");
});

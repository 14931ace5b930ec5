import { expect, test } from "./fixtures";

// The page opens the stand-in's realtime channel under the production policy.
test("the realtime channel answers a good auth frame and closes on a bad one", async ({
  page,
  standin,
}) => {
  await page.goto("/");
  const result = await page.evaluate(async (server) => {
    const login = await fetch(`${server}/api/auth/login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email: "mira@example.com", password: "standin-password" }),
    });
    const { token } = (await login.json()) as { token: string };
    const open = (frame: object) =>
      new Promise<string>((done) => {
        const socket = new WebSocket(`${server.replace(/^http/, "ws")}/api/ws`);
        socket.onopen = () => socket.send(JSON.stringify(frame));
        socket.onmessage = (event) => {
          done(String(event.data));
          socket.close();
        };
        socket.onclose = (event) => done(`closed ${event.code}`);
      });
    return {
      good: await open({
        type: "auth",
        token,
        workspaceId: "w-atlas",
        features: ["apps", "run-leases"],
      }),
      bad: await open({ type: "auth", token: "nope", workspaceId: "w-atlas", features: [] }),
    };
  }, standin.url);
  expect(JSON.parse(result.good)).toEqual({ type: "ready" });
  expect(result.bad).toBe("closed 4001");
});

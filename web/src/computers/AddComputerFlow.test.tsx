import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ClipboardProvider, ToastProvider } from "../ui";
import { AddComputerFlow, connectedLine, markSecrets, onlineSinceIssue } from "./AddComputerFlow";
import type { Computer } from "./cards";
import type { IssuedToken } from "./start";

const TOKEN = "pc_abcdefghijklmnopqrstuv";

describe("markSecrets", () => {
  it("marks every token and the setup-token placeholder", () => {
    expect(markSecrets([`a ${TOKEN} b ${TOKEN}`, "X=<from claude setup-token>"], TOKEN)).toEqual([
      `a [[${TOKEN}]] b [[${TOKEN}]]`,
      "X=[[<from claude setup-token>]]",
    ]);
  });

  it("leaves lines alone when there is no token to mark", () => {
    expect(markSecrets(["npx pellmora-gateway"], "")).toEqual(["npx pellmora-gateway"]);
  });
});

describe("connectedLine", () => {
  it("joins the host, Claude Code and Codex that the computer reported", () => {
    const g: Computer = {
      id: "g",
      name: "Box",
      info: {
        hostname: "box-1",
        claudeCodeVersion: "2.1.0",
        runtimes: [{ runtime: "codex", version: "0.5.1" }],
      },
    };
    expect(connectedLine(g)).toBe("box-1 · Claude Code 2.1.0 · Codex 0.5.1");
    expect(connectedLine({ id: "g", name: "Box", info: { hostname: "box-1" } })).toBe("box-1");
  });
});

describe("onlineSinceIssue", () => {
  const issued: IssuedToken = {
    gateway: { id: "g", name: "Box", tokenCreatedAt: "2026-03-10T12:00:00Z" },
    token: TOKEN,
  };
  const live = (online: boolean, connectedAt?: string): Computer => ({
    id: "g",
    name: "Box",
    online,
    connectedAt,
  });

  it.each([
    ["not in the list yet", undefined, false, false],
    ["offline", live(false), true, false],
    ["back online after dropping off", live(true, "2026-03-10T11:00:00Z"), true, true],
    ["still online with the old token", live(true, "2026-03-10T11:00:00Z"), false, false],
    ["connected after the token was made", live(true, "2026-03-10T12:00:05Z"), false, true],
    ["online without a connection time, never seen off", live(true), false, false],
  ])("%s", (_name, g, sawOffline, expected) => {
    expect(onlineSinceIssue(g, issued, sawOffline)).toBe(expected);
  });
});

function renderFlow(over: Partial<Parameters<typeof AddComputerFlow>[0]> = {}) {
  const props = {
    server: false,
    defaultName: "",
    gateway: () => undefined,
    create: vi.fn(),
    onCreateAgent: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  const view = render(
    <ToastProvider>
      <ClipboardProvider copy={async () => true}>
        <AddComputerFlow {...props} />
      </ClipboardProvider>
    </ToastProvider>,
  );
  return { ...view, props };
}

describe("AddComputerFlow", () => {
  it("creates a token and shows its commands once, storing nothing", async () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const create = vi.fn(async () => ({
      gateway: { id: "g1", name: "Build box" },
      token: TOKEN,
      commands: [`npx pellmora-gateway connect --token ${TOKEN}`],
    }));
    renderFlow({ create });
    expect(screen.getByRole("button", { name: "Create token" }).hasAttribute("disabled")).toBe(
      true,
    );
    await userEvent.type(screen.getByLabelText("Computer name"), "Build box");
    await userEvent.click(screen.getByRole("button", { name: "Create token" }));
    expect(create).toHaveBeenCalledWith("Build box", "computer");
    expect(await screen.findByText(/This token is shown only once/)).toBeTruthy();
    expect(screen.getByText("Terminal · on that computer")).toBeTruthy();
    expect(screen.getByText(/Waiting for Build box to connect/)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Create an agent on it" })).toBeNull();
    expect(setItem.mock.calls.some((call) => call.join(" ").includes(TOKEN))).toBe(false);
    expect(window.location.href).not.toContain(TOKEN);
  });

  it("shows the create failure and keeps the typed name", async () => {
    renderFlow({
      defaultName: "Mira's computer",
      create: vi.fn(async () => Promise.reject(new Error("Only 5 computers per person."))),
    });
    await userEvent.click(screen.getByRole("button", { name: "Create token" }));
    expect((await screen.findByRole("alert")).textContent).toContain(
      "Only 5 computers per person.",
    );
    expect((screen.getByLabelText("Computer name") as HTMLInputElement).value).toBe(
      "Mira's computer",
    );
  });

  it("gives a server computer both Docker ways, and says when it has connected", async () => {
    const issued: IssuedToken = {
      gateway: { id: "g2", name: "Build server" },
      token: TOKEN,
      commands: [],
      server: {
        composeEnv: [`PELLMORA_GATEWAY_TOKEN=${TOKEN}`],
        compose: ["docker compose up -d"],
        dockerRun: [`docker run -e PELLMORA_GATEWAY_TOKEN=${TOKEN} pellmora/gateway`],
      },
    };
    let online = false;
    const gateway = (): Computer => ({
      id: "g2",
      name: "Build server",
      online,
      alwaysOn: true,
      info: { hostname: "build-1", claudeCodeVersion: "2.1.0" },
    });
    const { rerender, props } = renderFlow({ server: true, issued, gateway });
    expect(screen.getByText("gateway.env · deploy folder")).toBeTruthy();
    expect(screen.getByText("Terminal · deploy folder")).toBeTruthy();
    await userEvent.click(screen.getByRole("tab", { name: "Any machine with Docker" }));
    expect(screen.getByText("Terminal · on that machine")).toBeTruthy();
    expect(screen.getByText(TOKEN).className).toContain("secret");

    online = true;
    rerender(
      <ToastProvider>
        <ClipboardProvider copy={async () => true}>
          <AddComputerFlow {...props} server issued={issued} gateway={gateway} />
        </ClipboardProvider>
      </ToastProvider>,
    );
    expect(screen.getByText("Build server is connected.")).toBeTruthy();
    expect(screen.getByText("Always on")).toBeTruthy();
    expect(screen.getByText("build-1 · Claude Code 2.1.0")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Create an agent on it" }));
    expect(props.onCreateAgent).toHaveBeenCalledWith("g2");
  });

  it("waits for a new token's computer to drop off and come back before saying it connected", () => {
    const issued: IssuedToken = {
      gateway: { id: "g1", name: "Build box", tokenCreatedAt: "2026-03-10T12:00:00Z" },
      token: TOKEN,
      commands: [`npx pellmora-gateway connect --token ${TOKEN}`],
    };
    let online = true;
    const gateway = (): Computer => ({
      id: "g1",
      name: "Build box",
      online,
      connectedAt: "2026-03-01T09:00:00Z",
    });
    const { rerender, props } = renderFlow({ issued, gateway });
    const again = () =>
      rerender(
        <ToastProvider>
          <ClipboardProvider copy={async () => true}>
            <AddComputerFlow {...props} />
          </ClipboardProvider>
        </ToastProvider>,
      );
    // The record still says online from the old token.
    expect(screen.getByText(/Waiting for Build box to connect/)).toBeTruthy();
    online = false;
    again();
    expect(screen.getByText(/Waiting for Build box to connect/)).toBeTruthy();
    online = true;
    again();
    expect(screen.getByText("Build box is connected.")).toBeTruthy();
  });
});

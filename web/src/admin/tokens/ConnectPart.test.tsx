import { screen } from "@testing-library/react";
import { UPGRADE_COMMAND } from "../../auth/UpgradeSteps";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { ConnectPart } from "./ConnectPart";

afterEach(restoreFetch);

const OLD_SERVER = ["room-mention"];
const MINE = "GET /api/me/api-tokens";

describe("Connect your AI tools", () => {
  it.each([
    ["an owner", "owner", true],
    ["a member", "member", false],
  ])("tells %s the server is too old for it", async (_, role, seesCommand) => {
    await mountInWorkspace(<ConnectPart />, {
      features: OLD_SERVER,
      members: [{ ...ME, role }, OTHER],
    });
    await screen.findByText(/This needs a newer Pellmora server\. Atlas's server doesn't/);
    expect(!!screen.queryByText(UPGRADE_COMMAND)).toBe(seesCommand);
    expect(!!screen.queryByText("Ask a workspace owner to update the server.")).toBe(!seesCommand);
    expect(screen.queryByRole("button", { name: /^Make a token for/ })).toBeNull();
  });

  it("lists the tools signed in with an active token", async () => {
    const used = new Date(Date.now() - 5 * 60_000).toISOString();
    const token = { id: "t1", hint: "ab12", access: "write", areas: [], memberId: "m-me" };
    await mountInWorkspace(<ConnectPart />, {
      features: ["api-tokens"],
      routes: {
        [MINE]: {
          json: {
            enabled: true,
            tokens: [
              { ...token, name: "Codex on box", state: "active", lastUsedAt: used },
              { ...token, id: "t2", name: "Old", state: "revoked", lastUsedAt: used },
            ],
          },
        },
      },
    });
    expect(await screen.findByText("Connected · used 5 min ago")).toBeTruthy();
    expect(screen.getByText("Codex on box")).toBeTruthy();
    expect(screen.queryByText("Old")).toBeNull();
    expect(screen.getByRole("button", { name: /^Make a token for/ })).toBeTruthy();
  });

  it("says it couldn't see the tokens", async () => {
    await mountInWorkspace(<ConnectPart />, {
      features: ["api-tokens"],
      routes: { [MINE]: { status: 500, json: { error: "Down for a moment." } } },
    });
    expect(await screen.findByText("Couldn't see your tokens.")).toBeTruthy();
  });
});

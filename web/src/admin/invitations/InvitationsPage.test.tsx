import { fireEvent, screen, waitFor } from "@testing-library/react";
import type { RecordedRequest } from "../../lib/api/testing";
import {
  ME,
  OTHER,
  SERVER,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import type { SettingsPageProps } from "../../settings/registry";
import { InvitationsPage } from "./InvitationsPage";

afterEach(restoreFetch);

const CODE = "AB3D/X9?";

async function mount(o: { role?: string; mail?: boolean } = {}) {
  const copied: string[] = [];
  const targets: unknown[] = [];
  const props = {
    target: { tab: "workspace" },
    layout: "wide",
    onNavigate: (t: unknown) => targets.push(t),
  } as unknown as SettingsPageProps;
  const mounted = await mountInWorkspace(<InvitationsPage {...props} />, {
    copy: (text) => {
      copied.push(text);
      return true;
    },
    members: [{ ...ME, role: o.role ?? "owner" }, OTHER],
    routes: {
      "GET /api/workspace": {
        json: {
          id: "w-1",
          name: "Atlas",
          capabilities: { features: [], files: true, mail: o.mail ?? true },
          inviteCode: CODE,
          inviteCreatedAt: new Date().toISOString(),
          inviteCreatedBy: ME.id,
          inviteUses: 1,
        },
      },
      "POST /api/workspace/invites": (req: RecordedRequest) => {
        const emails = (req.body as { emails: string[] }).emails;
        return {
          json: {
            sent: emails.filter((e) => !e.startsWith("bounce")),
            failed: emails.filter((e) => e.startsWith("bounce")),
          },
        };
      },
    },
  });
  await screen.findByText(CODE);
  return { ...mounted, copied, targets };
}

describe("Invitations", () => {
  it("copies the code and a link with the code encoded, and says who made it", async () => {
    const { copied } = await mount();
    expect(screen.getByText("Made today by Nelka · used 1 time")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Copy link" }));
    await screen.findByText("Invite link copied");
    fireEvent.click(screen.getByRole("button", { name: "Copy" }));
    await screen.findByText("Invite code copied");
    expect(copied).toEqual([`${SERVER}/join/AB3D%2FX9%3F`, CODE]);
  });

  it("sends each typed address once and keeps only the refused ones in the field", async () => {
    const { fetch } = await mount();
    const field = screen.getByLabelText("Email addresses, separated by commas");
    fireEvent.change(field, {
      target: { value: "ana@example.com, bounce@example.com;\nbo@example.com ana@example.com" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Send invite" }));
    await screen.findByText("Invite sent to ana@example.com and bo@example.com");
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Couldn't email bounce@example.com. Share the code instead.",
    );
    expect(field).toHaveValue("bounce@example.com");
    const sent = fetch.requests.filter((r) => r.url.endsWith("/api/workspace/invites"));
    expect(sent.map((r) => r.body)).toEqual([
      { emails: ["ana@example.com", "bounce@example.com", "bo@example.com"] },
    ]);
  });

  it.each([
    ["owner", "Email is off", true],
    ["member", "Share the code or the link instead.", false],
  ])("without e-mail, an %s reads %j", async (role, text, mayRenew) => {
    const { targets } = await mount({ role, mail: false });
    expect(screen.queryByLabelText("Email addresses, separated by commas")).toBeNull();
    expect(screen.queryByRole("button", { name: "New code" }) !== null).toBe(mayRenew);
    const shown = screen.getByText(text);
    if (role === "owner") {
      fireEvent.click(shown);
      await waitFor(() =>
        expect(targets).toEqual([{ tab: "workspace", workspaceSection: "email" }]),
      );
    }
  });
});

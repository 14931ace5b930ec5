// Settings › Workspace › Members: everyone in the workspace, searchable from eight people on,
// each row opening their profile card, with a menu for messaging, copying and, for owners,
// roles and removal.
import { Fragment, useCallback, useMemo, useRef, useState } from "react";
import { hasFeature } from "../../lib/api/features";
import type { Member } from "../../lib/api/types";
import { useWorkspace } from "../../lib/live";
import { useOwnershipClient } from "../../agents/clients/ownership";
import { useProfileCards } from "../../people/layer";
import { SectionHead } from "../../settings/blocks";
import type { SettingsPageProps } from "../../settings/registry";
import { Button, TextInput, useToast } from "../../ui";
import { scrollRoot, useVirtualRows } from "../../ui/virtual";
import { useAction } from "../../agents/useAction";
import { MemberRow } from "./MemberRow";
import { RemoveDialog, RoleDialog } from "./MemberDialogs";
import {
  SEARCH_FROM,
  agentsByOwner,
  orderMembers,
  peopleCount,
  removedText,
  memberSearch,
} from "./members";
import "../admin.css";
import { isolated } from "../../lib/bidi";

/** A row's height until it is measured: the portrait and two lines. */
const ROW_HEIGHT = 56;

type Pending = { kind: "role"; member: Member } | { kind: "remove"; member: Member };

export function MembersPage({ onNavigate }: SettingsPageProps) {
  const ws = useWorkspace();
  const cards = useProfileCards();
  const ownership = useOwnershipClient();
  const toast = useToast();
  const action = useAction();
  const [query, setQuery] = useState("");
  const [pending, setPending] = useState<Pending | null>(null);
  const owner = ws.me?.role === "owner";
  const meId = ws.me?.id;
  const workspaceName = ws.state.workspace?.name ?? "this workspace";

  const ordered = useMemo(() => orderMembers(ws.people, meId), [ws.people, meId]);
  const search = useMemo(() => memberSearch(ordered, owner), [ordered, owner]);
  const shown = useMemo(() => search(query), [search, query]);
  const owned = useMemo(() => agentsByOwner(ws.agents), [ws.agents]);
  const viewer = useMemo(
    () => ({
      meId,
      isOwner: owner,
      agentOwnership: hasFeature(ws.state.workspace, "agent-ownership"),
    }),
    [meId, owner, ws.state.workspace],
  );

  const list = useRef<HTMLUListElement>(null);
  // The settings pane scrolls the page; without one the list is its own view.
  const scroller = useMemo(() => {
    let seen: HTMLElement | null = null;
    let pane: HTMLElement | null = null;
    return {
      get current(): HTMLElement | null {
        if (list.current !== seen) {
          seen = list.current;
          pane = seen && ((scrollRoot(seen) as HTMLElement | null) ?? seen);
        }
        return pane;
      },
    };
  }, []);
  const rowKey = useCallback((at: number) => shown[at]?.id ?? at, [shown]);
  const virtual = useVirtualRows({
    count: shown.length,
    scroller,
    list,
    estimate: () => ROW_HEIGHT,
    rowKey,
  });

  const changeRole = async (member: Member) => {
    const role = member.role === "owner" ? "member" : "owner";
    const answer = await action.run("role", () => ws.api.setMemberRole(member.id, role));
    if (!answer) return false;
    ws.upsertMember(answer);
    toast(
      role === "owner"
        ? isolated`${member.displayName} is now an owner`
        : isolated`${member.displayName} is a member again`,
    );
    return true;
  };

  const remove = async (member: Member) => {
    const answer = await action.run("remove", () => ownership.removeMember(member.id));
    if (!answer) return false;
    toast(removedText(member.displayName, answer.agentsWaiting ?? 0));
    return true;
  };

  return (
    <div className="pm-settings-page pm-wsadmin-members">
      <SectionHead
        title="Members"
        sub={isolated`${peopleCount(ws.people.length)} in ${workspaceName}. Open someone for their profile. Agents are under Agents.`}
        action={
          <Button
            variant="secondary"
            icon="user-plus"
            onClick={() => onNavigate({ tab: "workspace", workspaceSection: "invitations" })}
          >
            Invite people
          </Button>
        }
      />
      {ws.people.length >= SEARCH_FROM && (
        <TextInput
          type="search"
          className="pm-wsadmin-members__search"
          aria-label="Search members"
          placeholder="Search by name, what they do or @handle"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
      )}
      <div className="pm-wsadmin-members__head" aria-hidden>
        <span>Name</span>
        <span>Role</span>
        <span>Joined</span>
        <span>Agents</span>
      </div>
      {shown.length === 0 && query.trim() && (
        <p className="pm-wsadmin-note">Nobody matches “{query.trim()}”.</p>
      )}
      <ul className="pm-wsadmin-members__list" ref={list} aria-label="Members">
        {virtual.rows.map((row) => {
          const member = shown[row.index]!;
          return (
            <Fragment key={row.key}>
              {row.gap > 0 && <li style={{ height: row.gap }} aria-hidden />}
              <MemberRow
                member={member}
                index={row.index}
                measure={virtual.measure}
                self={member.id === meId}
                showEmail={owner}
                agents={owned.get(member.id) ?? []}
                viewer={viewer}
                onOpen={(anchor) => cards.open(member.id, anchor)}
                onMessage={() => cards.message(member.id)}
                onEditProfile={() => onNavigate({ tab: "profile" })}
                onRole={() => setPending({ kind: "role", member })}
                onRemove={() => setPending({ kind: "remove", member })}
              />
            </Fragment>
          );
        })}
        {virtual.after > 0 && <li style={{ height: virtual.after }} aria-hidden />}
      </ul>
      {pending?.kind === "role" && (
        <RoleDialog
          name={pending.member.displayName}
          role={pending.member.role === "owner" ? "member" : "owner"}
          onClose={() => setPending(null)}
          onConfirm={() => changeRole(pending.member)}
        />
      )}
      {pending?.kind === "remove" && (
        <RemoveDialog
          name={pending.member.displayName}
          agents={owned.get(pending.member.id)?.length ?? 0}
          onClose={() => setPending(null)}
          onConfirm={() => remove(pending.member)}
        />
      )}
    </div>
  );
}

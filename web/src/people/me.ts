// The signed-in user's own record: reading the profile fields and saving changes to them.
import { useCallback } from "react";
import { useSession } from "../lib/accounts/session";
import type { Json, Me, Member, User } from "../lib/api/types";
import { useWorkspace } from "../lib/live";

export interface ProfileFields {
  name: string;
  title: string;
  pronouns: string;
  timeZone: string;
  about: string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/**
 * The saved profile: the workspace's member record first (the live store keeps it current),
 * the account's user record behind it for fields the member record doesn't carry.
 */
export function profileOf(user: User | undefined, me: Member | undefined): ProfileFields {
  const from = (key: string) =>
    me && key in me ? text(me[key]) : text((user as Json | undefined)?.[key]);
  return {
    name: text(me?.displayName) || text(user?.name),
    title: from("title"),
    pronouns: from("pronouns"),
    timeZone: from("timeZone"),
    about: from("about"),
  };
}

function isMe(answer: unknown): answer is Me {
  if (!answer || typeof answer !== "object") return false;
  const a = answer as Partial<Me>;
  return !!a.user && typeof a.user === "object" && Array.isArray(a.workspaces);
}

/** The member record with what the server just accepted written over it. */
export function withSaved(member: Member, fields: Json): Member {
  const { name, ...rest } = fields;
  return {
    ...member,
    ...rest,
    ...(typeof name === "string" ? { displayName: name } : {}),
  } as Member;
}

/**
 * Sends a change of the user's own record (`updateMe`) and hands the answer on: a full `me`
 * answer goes to the sign-in context as it stands, any other answer makes it read `me` again.
 * The live store's member record takes the accepted fields at once either way, so the user
 * menu and cards don't wait for the server's member event.
 */
export function useSaveMe(): (fields: Json) => Promise<void> {
  const { api, me, upsertMember } = useWorkspace();
  const { setMe, refreshMe } = useSession();
  return useCallback(
    async (fields: Json) => {
      const answer = await api.updateMe<unknown>(fields);
      const member = (isMe(answer) && answer.member) || me;
      if (member) upsertMember(withSaved(member, fields));
      if (isMe(answer)) setMe(answer);
      else void refreshMe();
    },
    [api, me, upsertMember, setMe, refreshMe],
  );
}

function memberIn(answer: unknown): Member | null {
  if (isMe(answer)) return answer.member;
  const a = answer as Partial<Member> | null;
  return a && typeof a === "object" && typeof a.id === "string" && a.kind ? (a as Member) : null;
}

/**
 * Hands a photo answer to the live store: a member record or a `me` as it stands, else the
 * photo address the caller knows (null after removing) or the one the answer names.
 */
export function usePhotoSaved(): (answer: unknown, photoUrl?: string | null) => void {
  const { me, upsertMember } = useWorkspace();
  return useCallback(
    (answer: unknown, photoUrl?: string | null) => {
      const member = memberIn(answer);
      if (member) return upsertMember(member);
      if (!me) return;
      const named = (answer as { photoUrl?: unknown } | null)?.photoUrl;
      if (photoUrl !== undefined) upsertMember({ ...me, photoUrl });
      else if (typeof named === "string") upsertMember({ ...me, photoUrl: named });
    },
    [me, upsertMember],
  );
}

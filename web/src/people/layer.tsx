// Stand-in until the profile-card layer lands.
import type { ReactNode } from "react";

export function ProfileCardLayer({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function PresenceProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function StatusBadge(_props: { memberId: string }): ReactNode {
  return null;
}

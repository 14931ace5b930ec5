// The viewer's role as the user menu and Settings › Signed in both show it.

/** "Owner" for a workspace owner, "Member" for everyone else. */
export const roleLabel = (role: string | null | undefined): "Owner" | "Member" =>
  role === "owner" ? "Owner" : "Member";

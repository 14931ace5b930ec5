import type { ReactNode } from "react";
import { Icon } from "../ui";

/** The "Always on" badge: a server icon and the words. */
export function AlwaysOnBadge({ tooltip }: { tooltip?: string }) {
  return (
    <span className="pm-always-on" title={tooltip ?? "Runs all the time, on a server"}>
      <Icon name="server" size={12} />
      Always on
    </span>
  );
}

/** What a feature uses while the owner's laptop is off: the always-on computer, or how to add one. */
export function AlwaysOnFallbackLine({
  text,
  computer,
}: {
  text: ReactNode;
  computer: { name: string; online?: boolean } | null;
}) {
  return (
    <p className="pm-always-on-line">
      {text}{" "}
      {computer ? (
        <>
          <AlwaysOnBadge /> {computer.name} · {computer.online ? "online" : "offline"}
        </>
      ) : (
        "You have no always-on computer yet: add a server computer in Computers."
      )}
    </p>
  );
}

// The dark band at the top: headline, workspace line or switcher, and the workspace mark.
import { useState } from "react";
import { Icon, ProductMark } from "../ui";
import type { NavTarget } from "./host";
import type { Snapshot } from "./model";
import { headline, otherWorkspaces, workspaceLine } from "./texts";

export function WorkspaceMark({ logo }: { logo: string | null }) {
  // Remember which picture failed, so a new address gets its own chance.
  const [failed, setFailed] = useState<string | null>(null);
  return (
    <span className="tp-mark" aria-hidden="true">
      {logo && failed !== logo ? (
        <img src={logo} alt="" onError={() => setFailed(logo)} />
      ) : (
        <ProductMark size={16} />
      )}
    </span>
  );
}

export function SignedOutHeader({ opening }: { opening: boolean }) {
  return (
    <header className="tp-head">
      <div className="tp-grow">
        <h1 className="tp-title">Pellmora</h1>
        <p className="tp-sub">{opening ? "Opening your workspace…" : "Not signed in"}</p>
      </div>
      <WorkspaceMark logo={null} />
    </header>
  );
}

export interface HeaderProps {
  snapshot: Snapshot;
  listOpen: boolean;
  setListOpen(open: boolean): void;
  open(target: NavTarget): void;
}

export function Header({ snapshot, listOpen, setListOpen, open }: HeaderProps) {
  const { word, tone } = headline(snapshot);
  const others = otherWorkspaces(snapshot);
  const line = workspaceLine(snapshot);
  return (
    <header className="tp-head">
      <div className="tp-grow">
        <h1 className="tp-title">
          Pellmora: <span className={`tp-word tp-word--${tone}`}>{word}</span>
        </h1>
        {others.length > 0 ? (
          <>
            <button
              type="button"
              className="tp-sub tp-switch"
              aria-expanded={listOpen}
              onClick={() => setListOpen(!listOpen)}
            >
              {line}
              <Icon name="chevron-down" size={12} />
            </button>
            {listOpen && (
              <div className="tp-workspaces">
                {others.map((w) => (
                  <button
                    type="button"
                    key={w.id}
                    onClick={() => open({ kind: "workspace", workspaceId: w.id })}
                  >
                    <span className="tp-ellipsis">{w.name}</span>
                    {w.mentions > 0 ? (
                      <span className="tp-count tp-count--mention">@{w.mentions}</span>
                    ) : w.unread > 0 ? (
                      <span className="tp-count">{w.unread}</span>
                    ) : null}
                  </button>
                ))}
              </div>
            )}
          </>
        ) : (
          <p className="tp-sub">{line}</p>
        )}
      </div>
      <WorkspaceMark logo={snapshot.workspaceLogo} />
    </header>
  );
}

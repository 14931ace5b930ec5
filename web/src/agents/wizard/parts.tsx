// The wizard's pieces around the steps: the intro for someone without a computer, and the live
// preview of who the agent will be.
import type { Appearance } from "../../lib/api/portraits";
import { inDesktopShell } from "../../lib/native";
import { deviceWord } from "../../lib/keepAwakeText";
import { AgentMark, Icon, portraitUrl, type IconName } from "../../ui";

export interface IntroProps {
  onUseThisComputer(): void;
  onAddComputer(): void;
  onWithout(): void;
}

function IntroChoice(props: { icon: IconName; title: string; detail: string; onClick(): void }) {
  return (
    <button type="button" className="pm-wizard__choice" onClick={props.onClick}>
      <Icon name={props.icon} size={18} />
      <span>
        <strong>{props.title}</strong>
        <span>{props.detail}</span>
      </span>
    </button>
  );
}

/** "Agents run on one of your computers": for someone who has none yet. */
export function Intro({ onUseThisComputer, onAddComputer, onWithout }: IntroProps) {
  const word = deviceWord();
  return (
    <div className="pm-wizard__intro">
      <h3>Agents run on one of your computers</h3>
      <p className="pm-wizard__lead">
        Pellmora doesn't host agents. Yours will work in a folder on a computer you connect, with
        your own login for its runtime.
      </p>
      <div className="pm-wizard__choices">
        {inDesktopShell && (
          <IntroChoice
            icon="laptop"
            title={`Use this ${word}`}
            detail={`Connect this ${word}. You'll confirm on the computer itself.`}
            onClick={onUseThisComputer}
          />
        )}
        <IntroChoice
          icon="server"
          title="Add a computer"
          detail="A desktop or server that stays on. Pair it with a code."
          onClick={onAddComputer}
        />
        <IntroChoice
          icon="arrow-right"
          title="Set it up without one for now"
          detail="Save who it is and what it's for. It can't run until a computer is connected."
          onClick={onWithout}
        />
      </div>
    </div>
  );
}

export interface PreviewProps {
  portrait: Appearance;
  name: string;
  handle: string;
  purpose: string;
  templateLabel: string;
  computerName: string | null;
}

/** "Who it is": the agent as the workspace will see it. */
export function Preview({
  portrait,
  name,
  handle,
  purpose,
  templateLabel,
  computerName,
}: PreviewProps) {
  return (
    <aside className="pm-wizard__preview" aria-label="Who it is">
      <h4 className="pm-wizard__preview-title">Who it is</h4>
      <div className="pm-wizard__card">
        <img
          className="pm-wizard__portrait"
          src={portrait.customPhoto ?? portraitUrl(portrait.portraitId)}
          alt=""
          width={56}
          height={56}
        />
        <div className="pm-wizard__who">
          <div className="pm-wizard__name">
            <strong>{name.trim() || "New agent"}</strong>
            <span className="pm-wizard__tag">
              <AgentMark size={10} />
              Agent
            </span>
          </div>
          <div className="pm-wizard__handle">@{handle || "handle"}</div>
        </div>
      </div>
      <p className={purpose.trim() ? "pm-wizard__purpose" : "pm-wizard__purpose--empty"}>
        {purpose.trim() || "Say what it's for, so people know when to mention it."}
      </p>
      <ul className="pm-wizard__chips" aria-label="Starts as and runs on">
        {templateLabel && <li className="pm-wizard__chip">{templateLabel}</li>}
        <li className="pm-wizard__chip">{computerName ?? "No computer yet"}</li>
      </ul>
      <p className="pm-wizard__note">
        In rooms it appears with a square portrait and an Agent label, and answers when someone
        mentions @{handle || "handle"}.
      </p>
    </aside>
  );
}

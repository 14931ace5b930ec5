import { Icon } from "../ui";
import { computerFooter, previewAgent, workspaceName, type FlowState } from "./state";
import { previewPeople, tileLetters } from "./text";

/** The live preview beside the steps: the workspace as it takes shape. */
export function Preview({ state, step }: { state: FlowState; step: number }) {
  const name = workspaceName(state);
  const rooms = state.rooms.length > 0 ? state.rooms : ["general"];
  const agent = previewAgent(state);
  const people = previewPeople({
    people: state.people,
    invited: state.invited,
    typed: state.invites,
  });
  return (
    <div className="pm-onb-preview" aria-label="Preview" role="group">
      <div className="pm-onb-preview__ws">
        <span className="pm-onb-preview__tile" aria-hidden>
          {tileLetters(name ?? "")}
        </span>
        <span className="pm-onb-preview__name">{name ?? "Your workspace"}</span>
      </div>
      <section className="pm-onb-preview__section" data-on={step >= 1 ? "1" : undefined}>
        <h2>Rooms</h2>
        <ul>
          {rooms.map((room, i) => (
            <li key={room} data-highlight={step >= 5 && i === 0 ? "1" : undefined}>
              # {room}
            </li>
          ))}
        </ul>
      </section>
      <section className="pm-onb-preview__section" data-on={step >= 4 ? "1" : undefined}>
        <h2>Agents</h2>
        {agent ? (
          <p>
            {agent.name} <span className="pm-onb-preview__handle">@{agent.handle}</span>
          </p>
        ) : (
          <p className="pm-onb-preview__empty">Your first agent appears here</p>
        )}
      </section>
      <section className="pm-onb-preview__section" data-on={step >= 2 ? "1" : undefined}>
        <h2>People</h2>
        <ul>
          {people.map((person, i) => (
            <li key={`${person}-${i}`}>{person}</li>
          ))}
        </ul>
        {step === 2 && people.length === 1 && (
          <p className="pm-onb-preview__empty">Invited teammates appear here</p>
        )}
      </section>
      <footer className="pm-onb-preview__footer">
        <Icon name="laptop" size={14} />
        {computerFooter(state)}
      </footer>
    </div>
  );
}

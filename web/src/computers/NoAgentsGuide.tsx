import { Button } from "../ui";

/** The agents page's guide while the workspace has no agents. */
export function NoAgentsGuide(props: {
  hasComputer: boolean;
  onAddComputer(): void;
  onCreateAgent(): void;
}) {
  return (
    <section aria-label="No agents yet.">
      <h2>No agents yet.</h2>
      <p>
        Agents are teammates that work on someone's computer, with that person's Claude Code or
        Codex. Your first one takes about two minutes.
      </p>
      <ol>
        <li data-done={props.hasComputer}>
          Connect a computer <Button onClick={props.onAddComputer}>Add a computer</Button>
        </li>
        <li>
          Create the agent <Button onClick={props.onCreateAgent}>Create the agent</Button>
        </li>
        <li>Mention it in a room</li>
      </ol>
    </section>
  );
}

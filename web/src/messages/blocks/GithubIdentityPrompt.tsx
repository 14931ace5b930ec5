// "Are you @login?" under a GitHub relay's card while the viewer hasn't linked GitHub.
import { Button } from "../../ui";
import { loginsPhrase } from "./logic";

export function GithubIdentityPrompt({
  logins,
  started,
  onConnect,
}: {
  logins: readonly string[];
  /** The sign-in was started in the browser. */
  started: boolean;
  onConnect: () => void;
}) {
  if (started) {
    return (
      <p className="pm-blocks__github">
        Finish connecting in your browser. GitHub updates will name you from then on.
      </p>
    );
  }
  return (
    <p className="pm-blocks__github">
      Are you {loginsPhrase(logins)}?{" "}
      <Button variant="link" size="sm" onClick={onConnect}>
        Connect GitHub
      </Button>{" "}
      so updates name you and tell you what concerns you.
    </p>
  );
}

// "Set it up on a call": offered while the voice host has setup calls; once a call is open its
// compact bar stands in its place.
import { useContext } from "react";
import { Button } from "../../ui";
import { SetupCallHost, offersSetupCall, type SetupForm } from "./setupCallHost";

export interface SetupCallBoxProps {
  /** Builds the form the call fills; asked for when the call starts. */
  form(): SetupForm;
}

export function SetupCallBox({ form }: SetupCallBoxProps) {
  const host = useContext(SetupCallHost);
  if (!host || !offersSetupCall(host)) return null;
  const bar = host.setupCallBar();
  if (bar) return <div className="pm-wizard__call-bar">{bar}</div>;
  return (
    <section className="pm-wizard__call" aria-label="Set it up on a call">
      <div>
        <h4>Set it up on a call</h4>
        <p>
          Talk it through: the voice fills in this form as you go, then you check it and create the
          agent.
        </p>
      </div>
      <Button variant="secondary" icon="phone" onClick={() => host.startSetup?.(form())}>
        Start a setup call
      </Button>
    </section>
  );
}

/** The open call's bar on the steps after the first, where the box isn't. */
export function SetupCallBar() {
  const host = useContext(SetupCallHost);
  const bar = host && offersSetupCall(host) ? host.setupCallBar() : null;
  return bar ? <div className="pm-wizard__call-bar">{bar}</div> : null;
}

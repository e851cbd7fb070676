import { Pause, Play, RotateCcw, Timer } from 'lucide-react';
import { useEffect, useReducer } from 'react';
import { useInterval } from '../hooks/useInterval';
import { formatCountdown, pomodoroSeconds } from '../rules/widgetFormats';
import { useDockStore } from '../stores/dockStore';
import { IconButton, tileClass } from './WidgetFrame';

interface Countdown {
  remaining: number;
  running: boolean;
}

type Action =
  | { type: 'tick'; length: number }
  | { type: 'toggle' }
  | { type: 'reset'; length: number }
  | { type: 'length'; length: number };

function countdown(state: Countdown, action: Action): Countdown {
  switch (action.type) {
    case 'tick':
      if (!state.running) return state;
      // The run ends at 0: the timer stops and shows the full length again.
      return state.remaining > 1
        ? { ...state, remaining: state.remaining - 1 }
        : { remaining: action.length, running: false };
    case 'toggle':
      return { ...state, running: !state.running };
    case 'reset':
      return { remaining: action.length, running: false };
    case 'length':
      // A running timer takes a new length at its next reset or at the end of the run.
      return state.running || state.remaining === action.length ? state : { ...state, remaining: action.length };
  }
}

/** Focus timer of `pomodoroMinutes` (25 when unset). */
export function PomodoroWidget() {
  const length = pomodoroSeconds(useDockStore((s) => s.pomodoroMinutes));
  const [state, dispatch] = useReducer(countdown, { remaining: length, running: false });
  useEffect(() => dispatch({ type: 'length', length }), [length]);
  useInterval(() => dispatch({ type: 'tick', length }), 1000, { enabled: state.running });

  const time = formatCountdown(state.remaining);
  return (
    <div
      title={`Pomodoro: ${time}`}
      className={tileClass(null, 'flex w-12 flex-col items-center justify-center leading-none')}
    >
      <span className="flex items-center gap-0.5 text-[8px] font-semibold text-amber-400">
        <Timer size={9} aria-hidden />
        Foco
      </span>
      <span className="my-0.5 text-[12px] font-bold tabular-nums">{time}</span>
      <span className="flex gap-0.5">
        <IconButton
          label={state.running ? 'Pausar' : 'Iniciar'}
          onClick={() => dispatch({ type: 'toggle' })}
          className="h-3.5 w-3.5"
        >
          {state.running ? <Pause size={9} className="text-amber-400" aria-hidden /> : <Play size={9} aria-hidden />}
        </IconButton>
        <IconButton label="Reiniciar" onClick={() => dispatch({ type: 'reset', length })} className="h-3.5 w-3.5">
          <RotateCcw size={9} aria-hidden />
        </IconButton>
      </span>
    </div>
  );
}

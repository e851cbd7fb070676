import { useEffect, useState } from 'react';
import { useDockStore } from '../stores/dockStore';
import type { WidgetInputs } from './WidgetsTab';

/**
 * The widget settings' fields: each takes the store's value again whenever that value changes
 * (first load, a reload, its own save); typing changes only the field until "Salvar".
 */
export function useWidgetInputs(): WidgetInputs {
  const githubUsername = useDockStore((s) => s.githubUsername);
  const weatherCity = useDockStore((s) => s.weatherCity);
  const pomodoroMinutes = useDockStore((s) => s.pomodoroMinutes);
  const [githubInput, setGithubInput] = useState(githubUsername);
  const [cityInput, setCityInput] = useState(weatherCity);
  const [pomodoroInput, setPomodoroInput] = useState(String(pomodoroMinutes));

  useEffect(() => setGithubInput(githubUsername), [githubUsername]);
  useEffect(() => setCityInput(weatherCity), [weatherCity]);
  useEffect(() => setPomodoroInput(String(pomodoroMinutes)), [pomodoroMinutes]);

  return {
    githubInput,
    setGithubInput,
    cityInput,
    setCityInput,
    pomodoroInput,
    setPomodoroInput,
    saveGithub: () => {
      useDockStore.getState().setGithubUsername(githubInput.trim());
      setGithubInput(useDockStore.getState().githubUsername);
    },
    saveCity: () => {
      useDockStore.getState().setWeatherCity(cityInput.trim());
      setCityInput(useDockStore.getState().weatherCity);
    },
    savePomodoro: () => {
      // The store keeps whole minutes only; 0 or no number gives 25.
      useDockStore.getState().setPomodoroMinutes(Number(pomodoroInput));
      setPomodoroInput(String(useDockStore.getState().pomodoroMinutes));
    },
  };
}
